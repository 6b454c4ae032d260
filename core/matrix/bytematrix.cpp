#include <panneau/bytematrix.h>

#include "bytematrix_p.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>


TByteMatrix::TByteMatrix(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0) {
        // An empty line of text keeps its height, as the panel's own
        // matrices do: 0 columns of 7 rows, and no bytes.
        FWidth = std::max(width, 0);
        FHeight = std::max(height, 0);
        return;
    }
    // A panel addresses the matrix with 32-bit offsets.
    if (!Panneau::FitsMatrix(width, height)) {
        qWarning("TByteMatrix: %d x %d bytes are more than a matrix holds", int(width), int(height));
        return;
    }
    try {
        FBytes.assign(std::size_t(width) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        qWarning("TByteMatrix: no memory for %d x %d bytes", int(width), int(height));
        return;
    }
    FWidth = width;
    FHeight = height;
}

void TByteMatrix::paste(const TByteMatrix& source, std::int32_t col, std::int32_t row)
{
    // In 64 bits: a paste far outside must not wrap around into the matrix.
    const std::int64_t left = std::max<std::int64_t>(col, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(col) + source.FWidth, FWidth);
    const std::int64_t top = std::max<std::int64_t>(row, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(row) + source.FHeight, FHeight);
    if (left >= right || top >= bottom)
        return;
    for (std::int64_t r = top; r < bottom; ++r) {
        const std::uint8_t* from = source.FBytes.data() + (r - row) * source.FWidth + (left - col);
        std::memcpy(FBytes.data() + r * FWidth + left, from, std::size_t(right - left));
    }
}

TByteMatrix Panneau::AllocatedMatrix(std::int32_t width, std::int32_t height)
{
    if (!FitsMatrix(width, height))
        throw EOutOfMemory();
    TByteMatrix matrix(width, height);
    if (width > 0 && height > 0 && matrix.isEmpty())
        throw EOutOfMemory();
    return matrix;
}
