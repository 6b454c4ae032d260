/*
 * Draws a matrix of spots with QPainter, repainting the whole widget each time. A tick rotates the
 * bytes in place and queues an update; the paint event reads them on a later turn of the event
 * loop. Ticks made before that turn share one paint, so the paint count can trail the ticks.
 */
#include "plainpanel.h"

#include <QPainter>
#include <algorithm>

PlainPanel::PlainPanel(int colCount, int rowCount, int spotSize, Matrix matrix)
    : FColCount(colCount)
    , FRowCount(rowCount)
    , FSpotSize(spotSize)
    , FMatrix(std::move(matrix))
{
    // The paint event fills the whole rectangle itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(colCount * (spotSize + 1) + 1, rowCount * (spotSize + 1) + 1);
}

void PlainPanel::Tick(std::uint8_t direction)
{
    Rotate(direction);
    update();
}

void PlainPanel::Rotate(std::uint8_t direction)
{
    const auto width = std::ptrdiff_t(FMatrix.Width);
    auto begin = FMatrix.Bytes.begin();
    auto end = FMatrix.Bytes.end();
    switch (direction) {
    case 0:
        // Ends on equality, so the byte count must be an exact multiple of the width.
        for (auto row = begin; row != end; row += width)
            std::rotate(row, row + 1, row + width);
        break;
    case 1:
        // The second argument becomes the new first element: 1 2 3 4 turns into 4 1 2 3.
        for (auto row = begin; row != end; row += width)
            std::rotate(row, row + width - 1, row + width);
        break;
    case 2:
        std::rotate(begin, begin + width, end);
        break;
    case 3:
        std::rotate(begin, end - width, end);
        break;
    default:
        break;
    }
}

void PlainPanel::paintEvent(QPaintEvent*)
{
    const QColor background(0, 0x80, 0);
    const QColor grid(0, 0, 0);
    const QColor lit(0, 0xFF, 0);
    ++FPaintCount;
    const int pitch = FSpotSize + 1;
    QPainter painter(this);
    painter.fillRect(rect(), background);
    // Runs to FRowCount inclusive, for the line that closes the last row.
    for (int k = 0; k <= FRowCount; ++k)
        painter.fillRect(0, k * pitch, width(), 1, grid);
    for (int k = 0; k <= FColCount; ++k)
        painter.fillRect(k * pitch, 0, 1, height(), grid);
    // Where the matrix is smaller than the grid, the remaining spots keep the background colour.
    const int cols = std::min(FColCount, FMatrix.Width);
    const int rows = std::min(FRowCount, FMatrix.Height);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = FMatrix.Bytes.data() + std::size_t(r) * std::size_t(FMatrix.Width);
        for (int c = 0; c < cols; ++c)
            painter.fillRect(c * pitch + 1, r * pitch + 1, FSpotSize, FSpotSize, row[c] != 0 ? lit : background);
    }
}
