#pragma once

#include <panneau/bytematrix.h>

#include <Qt>
#include <cstdint>

namespace Panneau {

// How running text is laid out as a matrix that a panel rotates: the logic
// behind TMarquee as a plain function, so that it can be checked (and
// reused by other hosts) without a window.

struct TMarqueeLayout
{
    // At least cols x rows bytes, ready to bind; rotated one step per tick.
    TByteMatrix Matrix;
    // Steps after which the matrix is back as it started: one pass of the
    // text. 0 when the text stands still (and when there is no text).
    std::int32_t Period { 0 };
};

struct TMarqueeLayoutRequest
{
    // The rendered text, and the blank columns it ends with (the font's
    // spacing), which alignment leaves out.
    const TByteMatrix* Text { nullptr };
    std::int32_t Trailing { 0 };
    // The spots the target shows.
    std::int32_t Cols { 0 };
    std::int32_t Rows { 0 };
    // 0 left, 1 right, 2 up, 3 down.
    std::uint8_t Direction { 0 };
    // Blank columns (rows when running up or down) between the end of the
    // text and its next start; a negative gap means as many as the target
    // shows, so that the text leaves before it comes back.
    std::int32_t Gap { -1 };
    // Where the text stands when it does not run, and across the run when
    // it runs up or down (left, centred, right), or down the run when it
    // runs left or right (top, centred, bottom).
    Qt::Alignment Alignment { Qt::AlignLeft | Qt::AlignVCenter };
    bool Still { false };
};

// Running text starts just beyond the edge it enters from (the right edge
// when it runs left), so the first ticks bring it in; it tiles the matrix
// as often as the target's size needs, so a short gap shows the text
// several times at once. Throws EOutOfMemory when the matrix would be too
// large.
TMarqueeLayout LayOutMarquee(const TMarqueeLayoutRequest& request);

}
