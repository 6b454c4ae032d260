#include "windowpixels_p.h"

#include <QPaintDevice>

namespace Panneau {

namespace {

// Whether the canvas can write into `device` as it is: an image of 32-bit
// pixels, one per logical pixel. The canvas draws opaque pixels only,
// which read the same in RGB32 and in premultiplied ARGB.
bool IsPlainWindowImage(QPaintDevice* device)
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
    view = QImage(origin, area.width(), area.height(), stride, QImage::Format_ARGB32_Premultiplied);
    return true;
}

bool KeepsPaintedPixels(const QPaintDevice* device)
{
    return device && device->devType() == QInternal::Image && static_cast<const QImage*>(device)->format() == QImage::Format_RGB32;
}

}
