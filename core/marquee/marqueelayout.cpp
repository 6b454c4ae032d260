#include <panneau/marqueelayout.h>

#include "bytematrix_p.h"

#include <panneau/exceptions.h>

#include <algorithm>
#include <limits>

namespace Panneau {

namespace {

// Where a length of `size` stands within `space`: the start, the middle or
// the end. Negative when it does not fit, so that the part in the middle
// or at the end shows.
std::int32_t Align(std::int32_t size, std::int32_t space, bool centre, bool end)
{
    if (end)
        return space - size;
    if (centre)
        return (space - size) / 2;
    return 0;
}

std::int32_t AlignX(std::int32_t width, std::int32_t space, Qt::Alignment alignment)
{
    return Align(width, space, alignment & Qt::AlignHCenter, alignment & Qt::AlignRight);
}

std::int32_t AlignY(std::int32_t height, std::int32_t space, Qt::Alignment alignment)
{
    return Align(height, space, alignment & Qt::AlignVCenter, alignment & Qt::AlignBottom);
}

std::int32_t CheckedSize(std::int64_t size)
{
    if (size > std::numeric_limits<std::int32_t>::max())
        throw EOutOfMemory();
    return std::int32_t(size);
}

std::int64_t Modulo(std::int64_t value, std::int64_t period)
{
    const std::int64_t rest = value % period;
    return rest < 0 ? rest + period : rest;
}

}

TMarqueeLayout LayOutMarquee(const TMarqueeLayoutRequest& request)
{
    static const TByteMatrix noText;
    const TByteMatrix& text = request.Text ? *request.Text : noText;
    const std::int32_t cols = std::max(request.Cols, 0);
    const std::int32_t rows = std::max(request.Rows, 0);
    const std::int32_t ink = text.width() > 0 ? std::max(text.width() - request.Trailing, 0) : 0;

    TMarqueeLayout layout;
    // An empty text has nothing to run, however wide its gap.
    if (request.Still || request.Direction > 3 || text.isEmpty()) {
        layout.Matrix = AllocatedMatrix(cols, rows);
        layout.Matrix.paste(text, AlignX(ink, cols, request.Alignment), AlignY(text.height(), rows, request.Alignment));
        return layout;
    }

    const bool across = request.Direction <= 1;
    // Along the run: the text's length, the target's length and the gap.
    const std::int64_t length = across ? text.width() : text.height();
    const std::int64_t shown = across ? cols : rows;
    const std::int64_t gap = request.Gap < 0 ? shown : request.Gap;
    const std::int64_t period = length + gap;
    // Whole periods, so that the rotation carries the pattern on without a
    // seam, and at least as long as the target, so that every spot shows
    // a byte.
    const std::int64_t total = period * std::max<std::int64_t>((shown + period - 1) / period, 1);
    // The pattern column (row) that the matrix's first column shows: the
    // text's first one lies just beyond the entry edge (left, up), or its
    // last one just before it (right, down).
    const bool forward = request.Direction == 0 || request.Direction == 2;
    const std::int64_t phase = forward ? Modulo(-shown, period) : Modulo(length, period);
    // Matrix position k shows pattern position (k + phase) mod period, so
    // the text's first column or row lands on -phase mod period, and again
    // a period later.
    const std::int64_t first = Modulo(-phase, period) - period;

    layout.Period = CheckedSize(period);
    if (across) {
        layout.Matrix = AllocatedMatrix(CheckedSize(total), rows);
        const std::int32_t top = AlignY(text.height(), rows, request.Alignment);
        for (std::int64_t at = first; at < total; at += period)
            layout.Matrix.paste(text, std::int32_t(at), top);
    } else {
        layout.Matrix = AllocatedMatrix(cols, CheckedSize(total));
        const std::int32_t left = AlignX(ink, cols, request.Alignment);
        for (std::int64_t at = first; at < total; at += period)
            layout.Matrix.paste(text, left, std::int32_t(at));
    }
    return layout;
}

}
