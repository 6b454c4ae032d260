#pragma once

#include <panneau/canvas.h>

#include <QPoint>

#include <cstdint>
#include <optional>

namespace Panneau {

// The panel's pixel geometry and data window as plain functions, so that
// they can be checked without a window. A cell is one spot plus the grid
// line before it; `spot` is a spot's width (or height) in pixels.
namespace PanelGeometry {

// The largest pixel length a panel may measure on any host: a widget's
// largest size (QWIDGETSIZE_MAX), which an item's size keeps to as well.
constexpr int MaxPanelExtent = (1 << 24) - 1;

// Pixel length of `count` cells with a grid line on both outer edges.
constexpr std::int64_t extent(std::int64_t count, std::int64_t spot)
{
    return count * (spot + 1) + 1;
}

// Whether a count and spot size are usable: both above 0, and the pixel
// length within what a control can measure.
constexpr bool isValidGrid(std::int64_t count, std::int64_t spot, std::int64_t maxExtent)
{
    return count > 0 && spot > 0 && extent(count, spot) <= maxExtent;
}

// Position of grid line k (the k-th vertical or horizontal line).
constexpr int gridLine(int k, int spot)
{
    return k * (spot + 1);
}

// Spot (col, row) in panel pixels, right and bottom edges excluded.
constexpr TRect spotRect(int col, int row, int colWidth, int rowHeight)
{
    const int left = gridLine(col, colWidth) + 1;
    const int top = gridLine(row, rowHeight) + 1;
    return { left, top, left + colWidth, top + rowHeight };
}

// One axis of the grid in device pixels at a display scale: `count`
// cells, each a grid line of `line` device pixels and then its spot, and
// a last line after them. The grid fills the whole device pixels of the
// panel's logical length: wherever a window places a panel, its logical
// edges round to device pixels one way or the other, and the panel covers
// that many device pixels or one more, never fewer. At a whole scale the
// grid is the logical grid scaled, all cells alike. At a fractional one a
// length rarely divides into equal cells: the cells are `pitch` device
// pixels, and `remainder` of them one more, spread evenly along the axis
// (as a line of text spreads what is left between its words), so that
// spots differ by one device pixel at most and the lines all keep their
// width.
struct DeviceAxis
{
    int pitch { 1 };
    int line { 1 };
    int count { 1 };
    int remainder { 0 };

    // Where grid line k starts: k cells, of which floor(k x remainder /
    // count) are the wider ones.
    constexpr int lineAt(int k) const { return k * pitch + (remainder != 0 ? int(std::int64_t(k) * remainder / count) : 0); }
    constexpr int spotAt(int k) const { return lineAt(k) + line; }
    constexpr int spotSize(int k) const { return lineAt(k + 1) - spotAt(k); }
    // The narrower spots' size; the wider are one more.
    constexpr int spot() const { return pitch - line; }
    constexpr bool isEven() const { return remainder == 0; }
    // The device length from the first grid line to the end of the last.
    constexpr int extent() const { return lineAt(count) + line; }
};

constexpr bool isWholeScale(double scale)
{
    return scale >= 1 && double(int(scale)) == scale;
}

// The axis of `count` spots of `spot` logical pixels at `scale`. Lines are
// floor(scale) device pixels, and one below a scale of 2. A scale so small
// that a cell would hold no spot pixel gives cells of one line and one
// spot pixel each, which then run past the panel's far edge.
inline DeviceAxis deviceAxis(int count, int spot, double scale)
{
    if (count <= 0 || spot <= 0)
        return {};
    if (isWholeScale(scale)) {
        const int s = int(scale);
        return { (spot + 1) * s, s, count, 0 };
    }
    const int line = scale >= 2 ? int(scale) : 1;
    // A hair added, so that a product such as 10 x 1.15 that lands just
    // under a whole number in binary still counts as that number.
    const std::int64_t frame = std::int64_t(double(extent(count, spot)) * scale + 1e-9);
    const std::int64_t cells = frame - line;
    const std::int64_t pitch = cells / count;
    if (pitch <= line)
        return { line + 1, line, count, 0 };
    return { int(pitch), line, count, int(cells % count) };
}

// The spot index under pixel `at` along one axis, or -1 on a grid line
// or outside the `count` spots.
constexpr int spotIndexAt(int at, int count, int spot)
{
    if (at < 0 || spot <= 0)
        return -1;
    const std::int64_t pitch = std::int64_t(spot) + 1;
    if (at % pitch == 0)
        return -1;
    const std::int64_t index = at / pitch;
    return index < count ? int(index) : -1;
}

// The spot (column, row) under a pixel of the panel, or none when the
// pixel lies on a grid line or outside the grid.
constexpr std::optional<QPoint> spotAt(QPoint pixel, int colCount, int rowCount, int colWidth, int rowHeight)
{
    const int col = spotIndexAt(pixel.x(), colCount, colWidth);
    const int row = spotIndexAt(pixel.y(), rowCount, rowHeight);
    if (col < 0 || row < 0)
        return std::nullopt;
    return QPoint(col, row);
}

// Last spot index shown from data: min(count - offset, dataSize) - 1,
// computed without overflow and kept within 32 bits.
constexpr std::int32_t lastVisible(std::int32_t count, std::int32_t offset, std::int32_t dataSize)
{
    const std::int64_t fit = std::int64_t(count) - offset;
    const std::int64_t last = (fit < dataSize ? fit : std::int64_t(dataSize)) - 1;
    return last < INT32_MIN ? INT32_MIN : last > INT32_MAX ? INT32_MAX : std::int32_t(last);
}

// The spots 0 ... lastVisible whose data position offset + index lies
// inside 0 ... dataSize - 1; empty when first > last.
struct Span
{
    std::int32_t first;
    std::int32_t last;
    constexpr bool isEmpty() const { return first > last; }
};

constexpr Span dataSpan(std::int32_t lastVisible, std::int32_t offset, std::int32_t dataSize)
{
    const std::int64_t first = offset < 0 ? -std::int64_t(offset) : 0;
    const std::int64_t lastInData = std::int64_t(dataSize) - 1 - offset;
    const std::int64_t last = lastVisible < lastInData ? lastVisible : lastInData;
    if (first > last)
        return { 0, -1 };
    return { std::int32_t(first), std::int32_t(last) };
}

// A length in whole pixels, as a widget's size would be: the fraction
// dropped, nothing below 0 and nothing above INT_MAX.
constexpr int wholePixels(double length)
{
    if (!(length > 0))
        return 0;
    return length >= double(INT32_MAX) ? INT32_MAX : int(length);
}

// The count that size snapping derives from a pixel length.
constexpr int snappedCount(int extent, int spot)
{
    return extent / (spot + 1);
}

}

}
