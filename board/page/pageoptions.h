#pragma once

#include <QJsonObject>

struct TBoardAssets;

// What a message's fields may be on this board, for the page's choices
// (GET /api/options): the effects, the alignments, and the file names in
// the board's font and picture folders that a message may name.
namespace PageOptions {
// Names listed from each folder at most, in name order.
constexpr int MaxNames = 500;

QJsonObject json(const TBoardAssets& assets);
}
