#include <panneau/panelrenderer.h>

#include "canvasfill_p.h"

#include <panneau/panelgeometry.h>

#include <QtEndian>

using namespace PanelGeometry;

namespace {

void DrawBackground(TCanvas& canvas, TColor color)
{
    canvas.Brush()->SetColor(color);
    canvas.FillRect(canvas.ClipRect());
}

// Each line starts at 0 and runs to the clip box's far edge, so that it
// crosses the whole area being drawn.
void DrawGrid(TCanvas& canvas, const TPanelView& view)
{
    canvas.Pen()->SetColor(view.GridColor);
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
}

// The spots cols x rows, each in the pixel that `pick` gives its byte.
// Everything that stays the same during the call is worked out before the
// first spot, so that a spot costs its byte, its colour and its fill.
template <class Pick>
void FillSpots(TCanvas& canvas, const TPanelView& view, Span cols, Span rows, Pick pick)
{
    const int colWidth = view.ColWidth;
    const int rowHeight = view.RowHeight;
    const TRect first = SpotRect(cols.First, rows.First, colWidth, rowHeight);
    const TRect last = SpotRect(cols.Last, rows.Last, colWidth, rowHeight);
    // Indexed from the start of each data row: with a negative OffsetX the
    // row start + OffsetX would point before the matrix, which C++ forbids
    // even when nothing is read there.
    const std::uint8_t* const data = view.Data;
    const std::int64_t dataWidth = view.DataWidth;
    const std::int64_t firstByte = std::int64_t(view.OffsetX) + cols.First;
    const std::int64_t firstRow = std::int64_t(view.OffsetY) + rows.First;
    const std::int32_t rowCount = rows.Last - rows.First + 1;
    const std::int32_t colCount = cols.Last - cols.First + 1;
    TCanvasFill::FillRects(canvas, { first.Left, first.Top, last.Right, last.Bottom }, colWidth, rowHeight, [&](auto& filler) {
        const int pitchX = colWidth + 1;
        const int pitchY = rowHeight + 1;
        int top = first.Top;
        for (std::int32_t r = 0; r < rowCount; ++r, top += pitchY) {
            const std::uint8_t* const bytes = data + (firstRow + r) * dataWidth + firstByte;
            int left = first.Left;
            const auto spot = [&](std::uint8_t value) {
                filler.SetColor(pick(value));
                filler.Fill(left, top);
                left += pitchX;
            };
            // The bytes are read eight at a time: a load of its own for
            // each byte, among the spots' stores and a colour table's
            // loads, made single-pixel spots in value colours cost half as
            // much again as in two colours.
            std::int32_t c = 0;
            for (; colCount - c >= 8; c += 8) {
                const quint64 eight = qFromLittleEndian<quint64>(bytes + c);
                for (int k = 0; k < 8; ++k)
                    spot(std::uint8_t(eight >> 8 * k));
            }
            for (; c < colCount; ++c)
                spot(bytes[c]);
        }
    });
}

}

void PanelRenderer::PaintPanel(TCanvas& canvas, const TPanelView& view)
{
    DrawBackground(canvas, view.BackGroundColor);
    DrawGrid(canvas, view);
    DrawSpots(canvas, view);
}

void PanelRenderer::DrawSpots(TCanvas& canvas, const TPanelView& view)
{
    if (!view.Data || view.LastVisibleRow < 0)
        return;
    // Offsets may point the visible area past the matrix; only spots whose
    // byte lies inside it are drawn, the rest keep what lies beneath.
    const Span cols = DataSpan(view.LastVisibleCol, view.OffsetX, view.DataWidth);
    const Span rows = DataSpan(view.LastVisibleRow, view.OffsetY, view.DataHeight);
    if (cols.IsEmpty() || rows.IsEmpty())
        return;
    const TColor spot = view.SpotColor;
    const TColor back = view.BackGroundColor;
    const TValueColors* const own = view.ValueColors && !view.ValueColors->IsEmpty() ? view.ValueColors : nullptr;
    if (own) {
        const QRgb* const pixels = own->Pixels(back, spot);
        FillSpots(canvas, view, cols, rows, [pixels](std::uint8_t value) { return pixels[value]; });
    } else {
        // Two colours need no table: a choice between two pixels costs no
        // more than a look-up and cannot miss the cache.
        const QRgb lit = ColorToPixel(spot);
        const QRgb unlit = ColorToPixel(back);
        FillSpots(canvas, view, cols, rows, [lit, unlit](std::uint8_t value) { return value != 0 ? lit : unlit; });
    }
    // The brush ends in the colour of the last spot, as if each spot had
    // set it.
    const std::uint8_t lastValue = view.Data[(std::int64_t(view.OffsetY) + rows.Last) * view.DataWidth + view.OffsetX + cols.Last];
    canvas.Brush()->SetColor(lastValue == 0 ? back : own ? own->Color(lastValue, spot) : spot);
}
