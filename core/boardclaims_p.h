#pragma once

#include <functional>

class QObject;

// Which driver (a marquee or a sign) drives which board. A board shows
// one driver's matrix at a time: a driver takes a free board when it is
// made, and takes a board that another one holds only when it is started
// or stepped, and then the other yields (it stops, and says so). Boards
// without an identity (TMatrixBoard::Identity) are never shared and are
// not kept here.
namespace BoardClaims {

// Whether `driver` may bind its matrix to `board` now.
bool Holds(const QObject* board, const void* driver);
// Whether no driver holds `board`.
bool IsFree(const QObject* board);
// `driver` holds `board` from now on. The driver that held it before is
// told through the `yield` it gave when it took the board.
void Take(const QObject* board, const void* driver, std::function<void()> yield);
// `driver` lets go of `board`, if it holds it.
void Release(const QObject* board, const void* driver);

}
