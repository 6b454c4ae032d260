/*
 * Sets the cost baseline for a panel tick: the constructor allocates a byte matrix and a black
 * image, and each Run shifts the bytes, then paints the spots. The shifted bytes never influence
 * the painting, so the two costs simply add up. Painting goes through a choice by spot size to one
 * of two loops that write identical pixels.
 */
#include "floor.h"

#include <panneau/panelgeometry.h>

#include <algorithm>
#include <cstring>

using namespace Panneau;

namespace {

// Spot rows of every spot column, one pixel row at a time, in memory
// order; the spot width is a constant so that each span is a few stores.
template <int SpotSize>
void FillSpots(uchar* bits, qsizetype stride, int colCount, int rowCount, QRgb pixel)
{
    constexpr int pitch = SpotSize + 1;
    for (int row = 0; row < rowCount; ++row) {
        // Pixel row 0 of each pitch is left as grid: with 4-pixel spots, spot row 1 covers y 6 to
        // 9.
        for (int y = row * pitch + 1; y < row * pitch + 1 + SpotSize; ++y) {
            // The stride is in bytes, so it is applied before the cast; the + 1 after it skips one
            // whole pixel of grid.
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride) + 1;
            for (int col = 0; col < colCount; ++col, line += pitch)
                std::fill_n(line, SpotSize, pixel);
        }
    }
}

void FillSpots(uchar* bits, qsizetype stride, int colCount, int rowCount, int spotSize, QRgb pixel)
{
    const int pitch = spotSize + 1;
    for (int row = 0; row < rowCount; ++row) {
        for (int y = row * pitch + 1; y < row * pitch + 1 + spotSize; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride) + 1;
            for (int col = 0; col < colCount; ++col, line += pitch)
                std::fill_n(line, spotSize, pixel);
        }
    }
}

}

void WriteFloorSpots(uchar* bits, qsizetype stride, int colCount, int rowCount, int spotSize, QRgb pixel)
{
    // Sizes 1 and 4 have a compile-time width; other sizes take the run-time loop.
    switch (spotSize) {
    case 1: FillSpots<1>(bits, stride, colCount, rowCount, pixel); break;
    case 4: FillSpots<4>(bits, stride, colCount, rowCount, pixel); break;
    default: FillSpots(bits, stride, colCount, rowCount, spotSize, pixel); break;
    }
}

TickFloor::TickFloor(int colCount, int rowCount, int spotSize, std::size_t matrixBytes)
    : FColCount(colCount)
    , FRowCount(rowCount)
    , FSpotSize(spotSize)
    , FMatrix(matrixBytes, 1)
    , FSurface(int(PanelGeometry::extent(colCount, spotSize)), int(PanelGeometry::extent(rowCount, spotSize)),
          QImage::Format_ARGB32_Premultiplied)
{
    FSurface.fill(Qt::black);
}

void TickFloor::Run()
{
    // The regions overlap, hence memmove; the test also keeps size() - 1 from wrapping on an empty
    // matrix.
    if (FMatrix.size() > 1)
        std::memmove(FMatrix.data(), FMatrix.data() + 1, FMatrix.size() - 1);
    // bits() detaches, so a copy of Surface() still held elsewhere would add a deep copy to this
    // call.
    WriteFloorSpots(FSurface.bits(), FSurface.bytesPerLine(), FColCount, FRowCount, FSpotSize, qRgb(0, 0xFF, 0));
}
