#pragma once

#include "matrices.h"

#include <QWidget>
#include <cstdint>

// What a programmer writes without the component: a widget that keeps the
// matrix, rotates it, and in its paint event fills the background, draws
// the grid and fills every spot with QPainter::fillRect. The same pixels
// as a panel of the same grid.
class PlainPanel : public QWidget
{
public:
    PlainPanel(int colCount, int rowCount, int spotSize, Matrix matrix);
    // Rotates the matrix one step (0 left, 1 right, 2 up, 3 down) and asks
    // for the whole widget to be repainted on the next turn of the event
    // loop, as a timer's handler would.
    void Tick(std::uint8_t direction);
    long long PaintCount() const { return FPaintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Rotate(std::uint8_t direction);

    int FColCount;
    int FRowCount;
    int FSpotSize;
    Matrix FMatrix;
    long long FPaintCount { 0 };
};
