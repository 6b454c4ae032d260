#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class QPaintDevice;

namespace Panneau {

// Makes `view` an image that shares the pixels of `area` of `device` (a
// window's backing store inside a paint), so that a canvas draws on them
// in a control's own coordinates. Fails where the device is not an image
// of 32-bit pixels, one per logical pixel, or `area` does not lie wholly
// in it.
bool ShareWindowPixels(QPaintDevice* device, const QRect& area, QImage& view);

// Whether a paint into `device` (a window's backing store, shared by
// ShareWindowPixels) finds at `at`, a pixel of the area being repainted,
// what the last paint left there. A store clears all it repaints or
// nothing: one whose pixels have no alpha channel keeps them; one whose
// pixels have one may clear them to transparent first (Wayland's
// shared-memory buffers do, xcb's images do not), which the pixel at
// `at` shows.
bool KeepsPaintedPixels(const QPaintDevice* device, QPoint at);

}
