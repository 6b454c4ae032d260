/*
 * Paints solid rectangles and lines into a QImage that the canvas borrows between Bind and Unbind.
 * Callers work in logical pixels: FillLogical scales a rectangle with DeviceRect, FillDevice cuts
 * it to the device clip boxes and writes the rows, and the drawn area grows in logical pixels
 * until TakeDrawnRect empties it. Rectangles inside a one-box clip at a ratio of 1 skip the
 * scaling and clipping. Fills and lines call EnsureSurface before they touch the rows.
 */
#include <panneau/canvas.h>

#include "canvasfill_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Panneau {

TCanvas::TCanvas() : D(std::make_unique<TCanvasData>()) {}
TCanvas::~TCanvas() = default;

void TCanvas::Bind(QImage* image, const QRegion& clip)
{
    TCanvasData& d = *D;
    d.Image = image;
    // QImage::bits detaches shared pixels, so the pointer is taken once here and holds only while
    // the image keeps its buffer.
    d.Bits = image->bits();
    d.Stride = image->bytesPerLine();
    d.Scale = image->devicePixelRatio();
    d.Clip = clip;
    d.DeviceClip.clear();
    const QRect imageBounds = image->rect();
    for (const QRect& r : clip) {
        // The clip is in logical pixels and the image's rect in device pixels, so scaling comes
        // first. FillDevice checks no other bounds than these boxes.
        const QRect device = DeviceRect(r, d.Scale) & imageBounds;
        if (!device.isEmpty())
            d.DeviceClip.push_back(device);
    }
    d.Direct = TCanvasData::DirectArea();
    if (d.Scale == 1 && clip.rectCount() == 1 && d.DeviceClip.size() == 1) {
        const QRect& box = d.DeviceClip.front();
        // Right and bottom lie one past the last pixel, unlike QRect::right() and bottom().
        d.Direct = { box.left(), box.top(), box.left() + box.width(), box.top() + box.height() };
    }
}

void TCanvas::Unbind()
{
    TCanvasData& d = *D;
    // The drawn area is not reset, so TakeDrawnRect can still be called after unbinding.
    d.Image = nullptr;
    d.Bits = nullptr;
    d.Stride = 0;
    d.Clip = QRegion();
    d.DeviceClip.clear();
    d.Direct = TCanvasData::DirectArea();
}

bool TCanvas::IsBound() const
{
    return D->Image != nullptr;
}

QRect TCanvas::TakeDrawnRect()
{
    return std::exchange(D->Drawn, TCanvasData::DrawnBounds()).ToQRect();
}

void TCanvas::EnsureSurface()
{
    if (!D->Image)
        RequireSurface();
}

QRect DeviceRect(const QRect& logical, qreal scale)
{
    if (scale == 1)
        return logical;
    // Edges are rounded, not sizes, so that neighbours meet without a gap. At 1.5, a left of 1 and
    // width of 1 give 2 to 3, and the next pixel gives 3 to 5.
    const int left = int(std::lround(logical.left() * scale));
    const int top = int(std::lround(logical.top() * scale));
    const int right = int(std::lround((qint64(logical.left()) + logical.width()) * scale));
    const int bottom = int(std::lround((qint64(logical.top()) + logical.height()) * scale));
    return QRect(left, top, right - left, bottom - top);
}

void TCanvas::FillRect(const TRect& rect)
{
    // The common case, a rectangle wholly inside a rectangular clip at a
    // device pixel ratio of 1, is written at once, row by row.
    if (D->Direct.Holds(rect))
        TCanvasFill::FillDirect(*this, rect, FBrush.Pixel());
    else
        TCanvasFill::FillClipped(*this, rect.Left, rect.Top, rect.Right, rect.Bottom, FBrush.Pixel());
}

void TCanvasData::FillDevice(QRect deviceRect, QRgb pixel)
{
    uchar* const bits = Bits;
    const qsizetype stride = Stride;
    for (const QRect& clip : DeviceClip) {
        const QRect r = deviceRect & clip;
        if (r.isEmpty())
            continue;
        uchar* row = bits + r.top() * stride + qsizetype(r.left()) * 4;
        for (int y = 0; y < r.height(); ++y, row += stride)
            std::fill_n(reinterpret_cast<QRgb*>(row), r.width(), pixel);
    }
}

void TCanvasData::FillLogical(const QRect& logical, QRgb pixel)
{
    if (logical.isEmpty())
        return;
    FillDevice(DeviceRect(logical, Scale), pixel);
    // With a clip of several boxes this may count pixels between them that were not written.
    const QRect drawn = logical & Clip.boundingRect();
    if (!drawn.isEmpty())
        Drawn.Include(TRect::FromQRect(drawn));
}

void TCanvasFill::FillClipped(TCanvas& canvas, int rectLeft, int rectTop, int rectRight, int rectBottom, QRgb pixel)
{
    const TRect rect { rectLeft, rectTop, rectRight, rectBottom };
    // An unbound canvas has an empty direct area, which sends FillRect here; the area is therefore
    // tested again once the surface has been asked for.
    canvas.EnsureSurface();
    if (canvas.DataPtr().Direct.Holds(rect)) {
        FillDirect(canvas, rect, pixel);
        return;
    }
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    // Work in 64 bits so that extreme coordinates cannot overflow, then
    // keep to the range that a QRect can hold.
    const qint64 limit = 1 << 30;
    const qint64 left = std::clamp<qint64>(rect.Left, -limit, limit);
    const qint64 top = std::clamp<qint64>(rect.Top, -limit, limit);
    const qint64 right = std::clamp<qint64>(rect.Right, -limit, limit);
    const qint64 bottom = std::clamp<qint64>(rect.Bottom, -limit, limit);
    canvas.DataPtr().FillLogical(QRect(int(left), int(top), int(right - left), int(bottom - top)), pixel);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    EnsureSurface();
    const QPoint from = FPenPos;
    const QPoint to(x, y);
    // Moved before the early returns below, so that the next line starts here even when nothing is
    // painted.
    FPenPos = to;
    const QRgb pixel = FPen.Pixel();
    const qint64 limit = 1 << 30;
    auto clamp = [&](int v) { return int(std::clamp<qint64>(v, -limit, limit)); };
    if (from.y() == to.y()) {
        const int x0 = clamp(from.x()), x1 = clamp(to.x());
        // The end point is excluded, whichever way the line runs.
        const int left = x1 >= x0 ? x0 : x1 + 1;
        // From 2 to 5 this fills 2, 3 and 4; from 5 to 2 it fills 3, 4 and 5. Equal points give an
        // empty rectangle.
        const int right = x1 >= x0 ? x1 : x0 + 1;
        D->FillLogical(QRect(left, from.y(), right - left, 1), pixel);
        return;
    }
    if (from.x() == to.x()) {
        const int y0 = clamp(from.y()), y1 = clamp(to.y());
        const int top = y1 >= y0 ? y0 : y1 + 1;
        const int bottom = y1 >= y0 ? y1 : y0 + 1;
        D->FillLogical(QRect(from.x(), top, 1, bottom - top), pixel);
        return;
    }
    // Any other direction: Bresenham's line, one pixel at a time.
    qint64 px = from.x(), py = from.y();
    const qint64 dx = std::llabs(qint64(to.x()) - px), dy = -std::llabs(qint64(to.y()) - py);
    const int sx = px < to.x() ? 1 : -1, sy = py < to.y() ? 1 : -1;
    qint64 error = dx + dy;
    const QRect reach = D->Clip.boundingRect();
    const QRect span = QRect(from, to).normalized();
    if (!span.intersects(reach.adjusted(-1, -1, 1, 1)))
        return;
    while (px != to.x() || py != to.y()) {
        if (reach.contains(int(px), int(py)))
            D->FillLogical(QRect(int(px), int(py), 1, 1), pixel);
        // Both tests use the error from before the step, so x and y can advance together. From (0,
        // 0) to (3, 1) the error starts at 2 and the pixels are (0, 0), (1, 0) and (2, 1).
        const qint64 doubled = 2 * error;
        if (doubled >= dy) { error += dy; px += sx; }
        if (doubled <= dx) { error += dx; py += sy; }
    }
}

TRect TCanvas::ClipRect()
{
    EnsureSurface();
    return TRect::FromQRect(D->Clip.boundingRect());
}

}
