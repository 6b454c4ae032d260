#include "drawingsurface_p.h"

#include <panneau/canvas.h>

#include <QPainter>

#include <cmath>

namespace Panneau {

bool TDrawingSurface::Prepare(const QRect& rect, qreal scale)
{
    const QSize deviceSize = DeviceRect(rect, scale).size();
    if (FImage.size() == deviceSize && FImage.devicePixelRatio() == scale)
        return true;
    FImage = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    FImage.setDevicePixelRatio(scale);
    FImage.fill(Qt::transparent);
    FOpaque = QRect();
    return false;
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

// At a whole scale each logical rectangle is drawn, which is a 1:1 copy.
// At a fractional one a logical rectangle measures a fraction of device
// pixels, and drawing it would stretch the surface, doubling or dropping a
// row here and there: the device pixels are copied 1:1 instead, from where
// the control's logical position rounds to.
void TDrawingSurface::CopyTo(QPainter& painter, const QRegion& region, QPoint offset) const
{
    const qreal scale = FImage.devicePixelRatio();
    if (scale == std::floor(scale)) {
        for (const QRect& r : region)
            painter.drawImage(r.translated(offset), FImage, DeviceRect(r, scale));
        return;
    }
    const QPoint origin = DeviceRect(QRect(offset, QSize(1, 1)), scale).topLeft();
    // A control whose corner lies between two device pixels of the window
    // is given every device pixel it touches, one more along an axis than
    // its surface may hold. Its edges show its background first, so that
    // such a pixel is not left with whatever the window held there.
    const QPointF corner = painter.deviceTransform().map(QPointF(offset));
    if (corner.x() != std::floor(corner.x()) || corner.y() != std::floor(corner.y())) {
        const QRect logical(offset, QSize(int(std::ceil(FImage.width() / scale)), int(std::ceil(FImage.height() / scale))));
        const QRegion edges = region.translated(offset) & (QRegion(logical) - logical.adjusted(1, 1, -1, -1));
        for (const QRect& r : edges)
            painter.fillRect(r, painter.background());
    }
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    for (const QRect& r : region) {
        const QRect source = DeviceRect(r, scale);
        painter.drawImage(QRectF(source.translated(origin)), FImage, QRectF(source));
    }
    painter.restore();
}

}
