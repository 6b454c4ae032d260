#pragma once

#include <cstdint>
#include <vector>

// A data matrix that owns its bytes: width() x height() bytes stored row by
// row, byte (row, col) at row * width() + col, 0 unlit and any other value
// lit. It is what fonts render and images convert to, ready for a panel:
//   panel->SetData(matrix.data(), matrix.width(), matrix.height());
// The panel borrows the bytes, so the matrix must outlive the binding.
// Moving a matrix keeps its bytes where they are, so a moved-to matrix can
// stay bound.
class TByteMatrix
{
public:
    TByteMatrix() = default;
    // A matrix of unlit bytes. A size of 0 or less gives an empty matrix
    // (no bytes, null data()) that keeps the other size. When the bytes
    // cannot be had, or would number more than a 32-bit count holds, the
    // matrix is null (no bytes and no size), with a warning.
    TByteMatrix(std::int32_t width, std::int32_t height);

    std::int32_t width() const { return FWidth; }
    std::int32_t height() const { return FHeight; }
    bool isEmpty() const { return FBytes.empty(); }
    // No size at all: a default matrix, or one that could not be made.
    bool isNull() const { return FWidth == 0 && FHeight == 0; }
    // Null when the matrix is empty, which binds nothing on a panel.
    std::uint8_t* data() { return FBytes.empty() ? nullptr : FBytes.data(); }
    const std::uint8_t* data() const { return FBytes.empty() ? nullptr : FBytes.data(); }

    // Unchecked access, for loops that keep to the matrix.
    std::uint8_t at(std::int32_t col, std::int32_t row) const { return FBytes[index(col, row)]; }
    void set(std::int32_t col, std::int32_t row, std::uint8_t value) { FBytes[index(col, row)] = value; }

    // Copies `source` with its top-left byte at (col, row) of this matrix;
    // what falls outside this matrix is left out.
    void paste(const TByteMatrix& source, std::int32_t col, std::int32_t row);

    friend bool operator==(const TByteMatrix& a, const TByteMatrix& b)
    {
        return a.FWidth == b.FWidth && a.FHeight == b.FHeight && a.FBytes == b.FBytes;
    }
    friend bool operator!=(const TByteMatrix& a, const TByteMatrix& b) { return !(a == b); }

private:
    std::size_t index(std::int32_t col, std::int32_t row) const
    {
        return std::size_t(row) * std::size_t(FWidth) + std::size_t(col);
    }

    std::int32_t FWidth { 0 };
    std::int32_t FHeight { 0 };
    std::vector<std::uint8_t> FBytes;
};
