#include "windowpixels.h"

#include <QPaintDevice>

namespace {

// Whether the canvas can write into `device` as it is: an image of opaque
// 32-bit pixels, one per logical pixel. The canvas draws opaque pixels
// only, which read the same as premultiplied ARGB there. A window with an
// alpha channel is left out: its backing store clears to transparent what
// is about to be painted, which drawing outside a paint would not cover.
bool IsPlainWindowImage(QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Image)
        return false;
    const auto* image = static_cast<const QImage*>(device);
    return image->format() == QImage::Format_RGB32 && image->devicePixelRatio() == 1;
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
    view = QImage(origin, area.width(), area.height(), stride, QImage::Format_ARGB32_Premultiplied);
    return true;
}
