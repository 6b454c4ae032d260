/*
 * Draws a panel onto a canvas from a plain set of values, and rotates a byte matrix in place.
 * PaintPanel lays down background and grid and ends in DrawSpots, which can also run alone when
 * only the data changed. RotateMatrix draws nothing, so a step shows only after the spots are
 * drawn again.
 */
#pragma once

// FIXME: stands in for the panel's shared renderer until it is in the
// tree; the item draws only through these calls so that switching over is
// a change of include.

#include <panneau/canvas.h>
#include <panneau/color.h>
#include <panneau/panelgeometry.h>

#include <cstdint>
#include <cstring>
#include <vector>

struct TPanelView
{
    int ColCount { 5 };
    int RowCount { 5 };
    int ColWidth { 2 };
    int RowHeight { 2 };
    int OffsetX { 0 };
    int OffsetY { 0 };
    // Borrowed, row by row with DataWidth bytes to a row; null draws no spots.
    const std::uint8_t* Data { nullptr };
    std::int32_t DataWidth { 0 };
    std::int32_t DataHeight { 0 };
    std::int32_t LastVisibleCol { 0 };
    std::int32_t LastVisibleRow { 0 };
    TColor BackGroundColor { clGreen };
    TColor GridColor { clBlack };
    TColor SpotColor { clLime };
};

namespace PanelRenderer {

inline void DrawSpots(TCanvas& canvas, const TPanelView& view)
{
    using namespace PanelGeometry;
    if (!view.Data || view.LastVisibleRow < 0)
        return;
    const Span cols = DataSpan(view.LastVisibleCol, view.OffsetX, view.DataWidth);
    const Span rows = DataSpan(view.LastVisibleRow, view.OffsetY, view.DataHeight);
    if (cols.IsEmpty() || rows.IsEmpty())
        return;
    for (std::int32_t r = rows.First; r <= rows.Last; ++r) {
        // Widened to 64 bits before adding and multiplying, so large offsets do not overflow. With
        // DataWidth 10, OffsetY 1 and OffsetX 3, the spot at c 0, r 2 reads byte 33. Nothing here
        // checks the index: the spans must stay inside the data.
        const std::uint8_t* row = view.Data + (std::int64_t(view.OffsetY) + r) * view.DataWidth;
        for (std::int32_t c = cols.First; c <= cols.Last; ++c) {
            // Zero cells are painted too; otherwise a spot that went out would stay lit when the
            // spots are drawn alone.
            canvas.Brush()->SetColor(row[std::int64_t(view.OffsetX) + c] != 0 ? view.SpotColor : view.BackGroundColor);
            canvas.FillRect(SpotRect(c, r, view.ColWidth, view.RowHeight));
        }
    }
}

inline void PaintPanel(TCanvas& canvas, const TPanelView& view)
{
    using namespace PanelGeometry;
    canvas.Brush()->SetColor(view.BackGroundColor);
    canvas.FillRect(canvas.ClipRect());
    canvas.Pen()->SetColor(view.GridColor);
    // One line more than there are rows, to close the last one: 5 rows take 6 lines.
    for (int k = 0; k <= view.RowCount; ++k) {
        const int y = GridLine(k, view.RowHeight);
        canvas.MoveTo(0, y);
        canvas.LineTo(canvas.ClipRect().Right, y);
    }
    for (int k = 0; k <= view.ColCount; ++k) {
        const int x = GridLine(k, view.ColWidth);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, canvas.ClipRect().Bottom);
    }
    DrawSpots(canvas, view);
}

}

inline void RotateMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height, std::uint8_t direction)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    // Allocated before any byte moves, so running out of memory leaves the matrix as it was.
    std::vector<std::uint8_t> row(w);
    switch (direction) {
    case 0:
        for (std::uint8_t* r = data; r != data + w * h; r += w) {
            const std::uint8_t first = r[0];
            // The regions overlap, hence memmove; 1 2 3 becomes 2 3 1. A width of 1 moves nothing.
            std::memmove(r, r + 1, w - 1);
            r[w - 1] = first;
        }
        break;
    case 1:
        for (std::uint8_t* r = data; r != data + w * h; r += w) {
            const std::uint8_t last = r[w - 1];
            std::memmove(r + 1, r, w - 1);
            r[0] = last;
        }
        break;
    case 2:
        std::memcpy(row.data(), data, w);
        std::memmove(data, data + w, (h - 1) * w);
        std::memcpy(data + (h - 1) * w, row.data(), w);
        break;
    case 3:
        std::memcpy(row.data(), data + (h - 1) * w, w);
        std::memmove(data + w, data, (h - 1) * w);
        std::memcpy(data, row.data(), w);
        break;
    default:
        break;
    }
}
