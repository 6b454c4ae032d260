#include <panneau/panelrenderer.h>

#include "canvasfill_p.h"
#include "spotstamps_p.h"

#include <panneau/panelgeometry.h>

#include <QtEndian>

#include <array>
#include <optional>

namespace Panneau {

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
        const int y = gridLine(k, view.RowHeight);
        canvas.MoveTo(0, y);
        canvas.LineTo(canvas.ClipRect().Right, y);
    }
    for (int k = 0; k <= view.ColCount; ++k) {
        const int x = gridLine(k, view.ColWidth);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, canvas.ClipRect().Bottom);
    }
}

// The bytes of the spots cols x rows. Indexed from the start of each data
// row: with a negative OffsetX the row start + OffsetX would point before
// the matrix, which C++ forbids even when nothing is read there.
struct VisibleBytes
{
    const std::uint8_t* Data;
    std::int64_t Width;
    std::int64_t FirstByte;
    std::int64_t FirstRow;
    std::int32_t Rows;
    std::int32_t Cols;

    // The first byte of visible row r.
    const std::uint8_t* RowAt(std::int32_t r) const { return Data + (FirstRow + r) * Width + FirstByte; }
};

VisibleBytes VisibleBytesOf(const TPanelView& view, Span cols, Span rows)
{
    return { view.Data, view.DataWidth, std::int64_t(view.OffsetX) + cols.first, std::int64_t(view.OffsetY) + rows.first,
        rows.last - rows.first + 1, cols.last - cols.first + 1 };
}

// The spots cols x rows, each in the pixel that `pick` gives its byte.
// Everything that stays the same during the call is worked out before the
// first spot, so that a spot costs its byte, its colour and its fill.
template <class Pick>
void FillSpots(TCanvas& canvas, const TPanelView& view, Span cols, Span rows, Pick pick)
{
    const int colWidth = view.ColWidth;
    const int rowHeight = view.RowHeight;
    const TRect first = spotRect(cols.first, rows.first, colWidth, rowHeight);
    const TRect last = spotRect(cols.last, rows.last, colWidth, rowHeight);
    const VisibleBytes visible = VisibleBytesOf(view, cols, rows);
    const std::int32_t colCount = visible.Cols;
    TCanvasFill::FillRects(canvas, { first.Left, first.Top, last.Right, last.Bottom }, colWidth, rowHeight, [&](auto& filler) {
        const int pitchX = colWidth + 1;
        const int pitchY = rowHeight + 1;
        int top = first.Top;
        for (std::int32_t r = 0; r < visible.Rows; ++r, top += pitchY) {
            const std::uint8_t* const bytes = visible.RowAt(r);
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

// Whether the panel is drawn as it always was: square spots whose unlit
// ones are background, at a whole scale.
bool IsLogicalLook(const TPanelView& view, qreal scale)
{
    return view.Shape == Panneau::Square && view.UnlitColor == clNone && !view.Glow && isWholeScale(scale);
}

struct DeviceGrid
{
    DeviceAxis X;
    DeviceAxis Y;
    bool isEven() const { return X.isEven() && Y.isEven(); }
};

DeviceGrid DeviceGridOf(const TPanelView& view, qreal scale)
{
    return { deviceAxis(view.ColCount, view.ColWidth, scale), deviceAxis(view.RowCount, view.RowHeight, scale) };
}

// The lines on whole device pixels, each as long as the grid; the pen
// ends where the logical drawing leaves it.
void DrawDeviceGrid(TCanvas& canvas, const TPanelView& view, const DeviceGrid& grid)
{
    canvas.Pen()->SetColor(view.GridColor);
    const QRgb pixel = canvas.Pen()->Pixel();
    const int right = grid.X.extent();
    const int bottom = grid.Y.extent();
    for (int k = 0; k <= view.RowCount; ++k)
        TCanvasFill::FillDeviceRect(canvas, QRect(0, grid.Y.lineAt(k), right, grid.Y.line), pixel);
    for (int k = 0; k <= view.ColCount; ++k)
        TCanvasFill::FillDeviceRect(canvas, QRect(grid.X.lineAt(k), 0, grid.X.line, bottom), pixel);
    canvas.MoveTo(gridLine(view.ColCount, view.ColWidth), canvas.ClipRect().Bottom);
}

// The device pixels that the spots cols x rows cover.
QRect DeviceBounds(const DeviceGrid& grid, Span cols, Span rows)
{
    const int left = grid.X.spotAt(cols.first);
    const int top = grid.Y.spotAt(rows.first);
    return QRect(left, top, grid.X.lineAt(cols.last + 1) - left, grid.Y.lineAt(rows.last + 1) - top);
}

// The spots cols x rows on an even device grid, each a copy of the
// picture that `pick` gives its byte.
template <class Pick>
void CopySpots(TCanvas& canvas, const TPanelView& view, const DeviceGrid& grid, Span cols, Span rows, Pick pick)
{
    const QRect bounds = DeviceBounds(grid, cols, rows);
    const VisibleBytes visible = VisibleBytesOf(view, cols, rows);
    TCanvasFill::CopyImages(canvas, bounds, grid.X.spot(), grid.Y.spot(), [&](auto& copier) {
        const int pitchX = grid.X.pitch;
        int top = bounds.top();
        for (std::int32_t r = 0; r < visible.Rows; ++r, top += grid.Y.pitch) {
            const std::uint8_t* const bytes = visible.RowAt(r);
            int left = bounds.left();
            for (std::int32_t c = 0; c < visible.Cols; ++c, left += pitchX) {
                copier.SetImage(pick(bytes[c]));
                copier.Copy(left, top);
            }
        }
    });
}

// The cells of one axis from cell `first` on, one after the other: where
// each spot starts and whether it is one of the wider ones. Counted as a
// line is drawn from one end of the remainder to the other, with no
// division per cell.
class AxisWalk
{
public:
    AxisWalk(const DeviceAxis& axis, int first)
        : FAxis(axis), FStart(axis.spotAt(first)), FCarry(int(std::int64_t(first) * axis.remainder % axis.count))
    {
        Settle();
    }
    int start() const { return FStart; }
    int size() const { return FAxis.spot() + int(FWide); }
    bool isWide() const { return FWide; }
    void next()
    {
        FStart += FAxis.pitch + int(FWide);
        Settle();
    }

private:
    // Cell k is wider when floor((k + 1) r / n) - floor(k r / n) is 1,
    // that is when the carry k r mod n plus r reaches n.
    void Settle()
    {
        FCarry += FAxis.remainder;
        FWide = FCarry >= FAxis.count;
        if (FWide)
            FCarry -= FAxis.count;
    }

    const DeviceAxis& FAxis;
    int FStart;
    int FCarry;
    bool FWide { false };
};

// The spots cols x rows on a grid whose spots are of two sizes along an
// axis: `pick` gives the picture of a byte for a spot wider and taller
// than the narrowest or not.
template <class Pick>
void CopySizedSpots(TCanvas& canvas, const TPanelView& view, const DeviceGrid& grid, Span cols, Span rows, Pick pick)
{
    const VisibleBytes visible = VisibleBytesOf(view, cols, rows);
    TCanvasFill::CopySizedImages(canvas, DeviceBounds(grid, cols, rows), grid.X.spot(), [&](auto& copier) {
        AxisWalk y(grid.Y, rows.first);
        for (std::int32_t r = 0; r < visible.Rows; ++r, y.next()) {
            const std::uint8_t* const bytes = visible.RowAt(r);
            AxisWalk x(grid.X, cols.first);
            for (std::int32_t c = 0; c < visible.Cols; ++c, x.next())
                copier.Copy(pick(bytes[c], x.isWide(), y.isWide()), x.start(), y.start(), x.size(), y.size());
        }
    });
}

// The pixels of a lit spot and of an unlit one at the view's brightness;
// unlit spots without a colour of their own show the background, which
// keeps its colour.
QRgb LitPixel(const TPanelView& view)
{
    const QRgb pixel = ColorToPixel(view.SpotColor);
    return view.Brightness == 100 ? pixel : PanelRenderer::Dimmed(pixel, view.Brightness);
}

QRgb UnlitPixel(const TPanelView& view)
{
    if (view.UnlitColor == clNone)
        return ColorToPixel(view.BackGroundColor);
    const QRgb pixel = ColorToPixel(view.UnlitColor);
    return view.Brightness == 100 ? pixel : PanelRenderer::Dimmed(pixel, view.Brightness);
}

// The pictures of the spots of one size by value, for a board with value
// colours.
struct SpotPictures
{
    std::array<const QRgb*, 256> ByValue;

    SpotPictures(TSpotStamps& stamps, const TPanelView& view, const TValueColors* own)
    {
        ByValue[0] = stamps.Unlit(UnlitPixel(view));
        // Each value's picture is looked up once per drawing; values of
        // the same colour share it.
        const QRgb* const pixels = own->Pixels(view.BackGroundColor, view.SpotColor, view.Brightness);
        for (int value = 1; value < 256; ++value)
            ByValue[value] = pixels[value] == pixels[value - 1] && value > 1 ? ByValue[value - 1] : stamps.Lit(pixels[value]);
    }
};

TSpotStamps& StampsOf(TCanvas& canvas, const TPanelView& view, const DeviceGrid& grid, bool wider, bool taller)
{
    TSpotStamps& stamps = TCanvasFill::SpotStamps(canvas, wider, taller);
    stamps.SetLook({ view.Shape, view.Glow, grid.X.spot() + int(wider), grid.Y.spot() + int(taller), ColorToPixel(view.BackGroundColor) });
    return stamps;
}

void DrawDeviceSpots(TCanvas& canvas, const TPanelView& view, qreal scale, Span cols, Span rows, const TValueColors* own)
{
    const DeviceGrid grid = DeviceGridOf(view, scale);
    if (!grid.isEven()) {
        // Up to four sizes, by 1 for the wider and 2 for the taller; a size
        // that the axes do not have is not drawn.
        const auto index = [](bool wider, bool taller) { return std::size_t(int(wider) + 2 * int(taller)); };
        TSpotStamps* stamps[4] {};
        for (const bool taller : { false, true })
            for (const bool wider : { false, true })
                if ((!wider || !grid.X.isEven()) && (!taller || !grid.Y.isEven()))
                    stamps[index(wider, taller)] = &StampsOf(canvas, view, grid, wider, taller);
        if (own) {
            std::optional<SpotPictures> pictures[4];
            for (std::size_t k = 0; k < 4; ++k)
                if (stamps[k])
                    pictures[k].emplace(*stamps[k], view, own);
            CopySizedSpots(canvas, view, grid, cols, rows, [&](std::uint8_t value, bool wider, bool taller) {
                return pictures[index(wider, taller)]->ByValue[value];
            });
            return;
        }
        const QRgb* unlit[4] {};
        const QRgb* lit[4] {};
        for (std::size_t k = 0; k < 4; ++k) {
            if (stamps[k]) {
                unlit[k] = stamps[k]->Unlit(UnlitPixel(view));
                lit[k] = stamps[k]->Lit(LitPixel(view));
            }
        }
        CopySizedSpots(canvas, view, grid, cols, rows, [&](std::uint8_t value, bool wider, bool taller) {
            return (value != 0 ? lit : unlit)[index(wider, taller)];
        });
        return;
    }
    TSpotStamps& stamps = StampsOf(canvas, view, grid, false, false);
    if (own) {
        const SpotPictures pictures(stamps, view, own);
        CopySpots(canvas, view, grid, cols, rows, [&pictures](std::uint8_t value) { return pictures.ByValue[value]; });
    } else {
        const QRgb* const unlit = stamps.Unlit(UnlitPixel(view));
        const QRgb* const lit = stamps.Lit(LitPixel(view));
        CopySpots(canvas, view, grid, cols, rows, [lit, unlit](std::uint8_t value) { return value != 0 ? lit : unlit; });
    }
}

}

void PanelRenderer::PaintPanel(TCanvas& canvas, const TPanelView& view)
{
    DrawBackground(canvas, view.BackGroundColor);
    const qreal scale = TCanvasFill::Scale(canvas);
    if (IsLogicalLook(view, scale))
        DrawGrid(canvas, view);
    else
        DrawDeviceGrid(canvas, view, DeviceGridOf(view, scale));
    DrawSpots(canvas, view);
}

void PanelRenderer::DrawSpots(TCanvas& canvas, const TPanelView& view)
{
    if (!view.Data || view.LastVisibleRow < 0)
        return;
    // Offsets may point the visible area past the matrix; only spots whose
    // byte lies inside it are drawn, the rest keep what lies beneath.
    const Span cols = dataSpan(view.LastVisibleCol, view.OffsetX, view.DataWidth);
    const Span rows = dataSpan(view.LastVisibleRow, view.OffsetY, view.DataHeight);
    if (cols.isEmpty() || rows.isEmpty())
        return;
    const TColor spot = view.SpotColor;
    const TColor back = view.BackGroundColor;
    const TValueColors* const own = view.ValueColors && !view.ValueColors->IsEmpty() ? view.ValueColors : nullptr;
    const qreal scale = TCanvasFill::Scale(canvas);
    if (!IsLogicalLook(view, scale)) {
        DrawDeviceSpots(canvas, view, scale, cols, rows, own);
    } else if (own) {
        const QRgb* const pixels = own->Pixels(back, spot, view.Brightness);
        FillSpots(canvas, view, cols, rows, [pixels](std::uint8_t value) { return pixels[value]; });
    } else {
        // Two colours need no table: a choice between two pixels costs no
        // more than a look-up and cannot miss the cache.
        const QRgb lit = LitPixel(view);
        const QRgb unlit = ColorToPixel(back);
        FillSpots(canvas, view, cols, rows, [lit, unlit](std::uint8_t value) { return value != 0 ? lit : unlit; });
    }
    // The brush ends in the colour of the last spot, as if each spot had
    // set it.
    const std::uint8_t lastValue = view.Data[(std::int64_t(view.OffsetY) + rows.last) * view.DataWidth + view.OffsetX + cols.last];
    const TColor lastColor = lastValue == 0 ? (view.UnlitColor == clNone ? back : view.UnlitColor) : own ? own->Color(lastValue, spot) : spot;
    if (view.Brightness == 100 || (lastValue == 0 && view.UnlitColor == clNone)) {
        canvas.Brush()->SetColor(lastColor);
    } else {
        const QRgb dimmed = PanelRenderer::Dimmed(ColorToPixel(lastColor), view.Brightness);
        canvas.Brush()->SetColor(RGBToColor(qRed(dimmed), qGreen(dimmed), qBlue(dimmed)));
    }
}

}
