#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

// The least work that one tick of a panel must do, whoever writes it: move
// the matrix's bytes once (a single memmove) and write exactly the pixels
// that the spots cover, once each, in one colour and in memory order, on a
// surface of the panel's size and format. Nothing is read back, nothing is
// clipped and no colour is chosen per spot.
class TickFloor
{
public:
    TickFloor(int colCount, int rowCount, int spotSize, std::size_t matrixBytes);
    void Run();
    const QImage& Surface() const { return FSurface; }

private:
    int FColCount;
    int FRowCount;
    int FSpotSize;
    std::vector<std::uint8_t> FMatrix;
    QImage FSurface;
};

// The floor's writing of the spots: the pixels of colCount x rowCount
// spots of spotSize pixels on a one-pixel grid, from `bits` (the grid's
// top-left corner) on, rows `stride` bytes apart.
void WriteFloorSpots(uchar* bits, qsizetype stride, int colCount, int rowCount, int spotSize, QRgb pixel);
