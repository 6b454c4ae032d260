#pragma once

#include "matrices.h"
#include <panneau/graphiccontrol.h>

#include <QWidget>
#include <memory>

// What presenting one tick takes, apart from the tick: a control of a
// panel's size, shown in a real top-level window, draws the panel's spots
// outside a paint through the same canvas calls as the panel's tick (a
// colour and a fill per spot), and then ends its drawing run, which puts
// the run on the screen. Unlike the panel's own tick, the drawing leaves
// the run open, so that ending it can be timed on its own.
class PresentedBoard
{
public:
    PresentedBoard(int colCount, int rowCount, int spotSize, Matrix matrix);
    ~PresentedBoard();
    PresentedBoard(const PresentedBoard&) = delete;
    PresentedBoard& operator=(const PresentedBoard&) = delete;

    // Draws every visible spot outside a paint, as a tick does.
    void Draw();
    // Ends the drawing run: what it drew goes to the window and the screen.
    void Present();
    // Whether the last run's spots reached the window's backing store.
    bool Shown() const;

private:
    class Board;
    Matrix FMatrix;
    std::unique_ptr<QWidget> FWindow;
    Board* FBoard { nullptr };
};
