#include "windowpixels_p.h"

#include <QPaintDevice>

namespace Panneau {

namespace {

// Whether the canvas can write into `device` as it is: an image of 32-bit
// pixels, one per logical pixel. The canvas draws opaque pixels only,
// which read the same in RGB32 and in premultiplied ARGB.
bool IsPlainWindowImage(const QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Image)
        return false;
    const auto* image = static_cast<const QImage*>(device);
    const QImage::Format format = image->format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) && image->devicePixelRatio() == 1;
}

}

bool ShareWindowPixels(QPaintDevice* device, const QRect& area, QImage& view)
{
    if (!IsPlainWindowImage(device))
        return false;
    auto* image = static_cast<QImage*>(device);
    if (!image->rect().contains(area))
        return false;
    const qsizetype stride = image->bytesPerLine();
    uchar* const origin = image->bits() + area.top() * stride + qsizetype(area.left()) * 4;
    // A store hands out the same pixels paint after paint: a view made
    // anew each time would cost an allocation per paint.
    if (view.constBits() != origin || view.size() != area.size() || view.bytesPerLine() != stride)
        view = QImage(origin, area.width(), area.height(), stride, QImage::Format_ARGB32_Premultiplied);
    return true;
}

bool KeepsPaintedPixels(const QPaintDevice* device, QPoint at)
{
    if (!IsPlainWindowImage(device))
        return false;
    const auto* image = static_cast<const QImage*>(device);
    if (image->format() == QImage::Format_RGB32)
        return true;
    // A store of premultiplied pixels clears what it repaints or keeps it
    // (xcb keeps it, Wayland's shared-memory buffers clear it): the canvas
    // draws opaque pixels only, so a transparent one was cleared.
    if (!image->rect().contains(at))
        return false;
    return qAlpha(reinterpret_cast<const QRgb*>(image->constScanLine(at.y()))[at.x()]) == 0xFF;
}

}
