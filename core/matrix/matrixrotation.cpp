/*
 * Rotates a matrix in place by one column or row, so that what leaves at one edge comes in at the
 * opposite one. RotateMatrix checks the matrix and picks the helper for the direction. Sideways
 * steps save one byte a row, while vertical steps save a whole row in a RowBuffer.
 */
#include <panneau/matrixrotation.h>

#include <panneau/heap.h>

#include <cstddef>
#include <cstring>

namespace Panneau {

namespace {

// A scratch row from the run-time heap, given back however the step ends.
class RowBuffer
{
public:
    // Throws when the heap refuses, before a vertical step has touched the matrix, so a failed
    // step leaves it unchanged.
    explicit RowBuffer(std::size_t size) : FBytes(static_cast<std::uint8_t*>(HeapAllocate(size))) {}
    ~RowBuffer() { HeapRelease(FBytes); }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    std::uint8_t* Bytes() const { return FBytes; }

private:
    std::uint8_t* FBytes;
};

void RotateRowsLeft(std::uint8_t* data, std::size_t width, std::size_t height)
{
    for (std::uint8_t* row = data; row != data + width * height; row += width) {
        const std::uint8_t first = row[0];
        // Source and destination overlap, which memcpy does not allow; at width 1 nothing moves.
        std::memmove(row, row + 1, width - 1);
        row[width - 1] = first;
    }
}

void RotateRowsRight(std::uint8_t* data, std::size_t width, std::size_t height)
{
    for (std::uint8_t* row = data; row != data + width * height; row += width) {
        const std::uint8_t last = row[width - 1];
        std::memmove(row + 1, row, width - 1);
        row[0] = last;
    }
}

void RotateRowsUp(std::uint8_t* data, std::size_t width, std::size_t height)
{
    const std::size_t lastRow = (height - 1) * width;
    RowBuffer buffer(width);
    std::memcpy(buffer.Bytes(), data, width);
    // For 3 x 2 bytes lastRow is 3: bytes 3 to 5 move to 0, and the saved row lands at 3.
    std::memmove(data, data + width, lastRow);
    std::memcpy(data + lastRow, buffer.Bytes(), width);
}

void RotateRowsDown(std::uint8_t* data, std::size_t width, std::size_t height)
{
    const std::size_t lastRow = (height - 1) * width;
    RowBuffer buffer(width);
    std::memcpy(buffer.Bytes(), data + lastRow, width);
    std::memmove(data + width, data, lastRow);
    std::memcpy(data, buffer.Bytes(), width);
}

}

void RotateMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height, std::uint8_t direction)
{
    // The helpers count on this: at height 0, their height - 1 would wrap around as an unsigned
    // size.
    if (!data || width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    switch (direction) {
    case 0: RotateRowsLeft(data, w, h); break;
    case 1: RotateRowsRight(data, w, h); break;
    case 2: RotateRowsUp(data, w, h); break;
    case 3: RotateRowsDown(data, w, h); break;
    default: break;
    }
}

}
