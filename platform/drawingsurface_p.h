#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

class QPainter;

namespace Panneau {

// A control's own image, drawn on where the window's pixels cannot be
// written directly (a device pixel ratio other than 1, a paint device that
// is not an image, drawing outside a paint) and copied to the window from
// there inside a paint. It keeps track of a part known to be opaque, as the canvas only
// ever draws opaque pixels.
class TDrawingSurface
{
public:
    QImage* Image() { return &FImage; }

    // Sizes the image for `rect` of the control at `scale` device pixels
    // to the logical one; an image of a new size starts transparent.
    // Whether the image was kept as it was.
    bool Prepare(const QRect& rect, qreal scale);
    // Clears `region` to transparent before a paint, so that where the
    // paint draws nothing the host's background shows through.
    void Clear(const QRegion& region);
    // Whether every pixel of `rect` is opaque, so that it can be copied
    // instead of blended.
    bool IsOpaque(const QRect& rect);
    // Draws `region` of the image (in the control's coordinates) with
    // `painter`, moved by `offset`.
    void CopyTo(QPainter& painter, const QRegion& region, QPoint offset) const;

private:
    QImage FImage;
    QRect FOpaque;
};

}
