#include "drawingsurface.h"

#include <panneau/canvas.h>

#include <QPainter>

void TDrawingSurface::Prepare(const QRect& rect, qreal scale)
{
    const QSize deviceSize = DeviceRect(rect, scale).size();
    if (FImage.size() == deviceSize && FImage.devicePixelRatio() == scale)
        return;
    FImage = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    FImage.setDevicePixelRatio(scale);
    FImage.fill(Qt::transparent);
    FOpaque = QRect();
}

void TDrawingSurface::Clear(const QRegion& region)
{
    {
        QPainter clearer(&FImage);
        clearer.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            clearer.fillRect(r, Qt::transparent);
    }
    if (region.intersects(FOpaque))
        FOpaque = QRect();
}

bool TDrawingSurface::IsOpaque(const QRect& rect)
{
    if (FOpaque.contains(rect))
        return true;
    const QRect device = DeviceRect(rect, FImage.devicePixelRatio()) & FImage.rect();
    for (int y = device.top(); y <= device.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(FImage.constScanLine(y)) + device.left();
        QRgb all = 0xFFFFFFFFu;
        for (int x = 0; x < device.width(); ++x)
            all &= row[x];
        if (qAlpha(all) != 0xFF)
            return false;
    }
    // Once opaque, a pixel stays so until a paint clears it: the canvas
    // draws nothing else.
    if (qint64(rect.width()) * rect.height() >= qint64(FOpaque.width()) * FOpaque.height())
        FOpaque = rect;
    return true;
}

void TDrawingSurface::CopyTo(QPainter& painter, const QRegion& region, QPoint offset) const
{
    const qreal scale = FImage.devicePixelRatio();
    for (const QRect& r : region)
        painter.drawImage(r.translated(offset), FImage, DeviceRect(r, scale));
}
