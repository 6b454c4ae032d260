#pragma once

#include <QImage>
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
// ShareWindowPixels) finds there what the last paint left. A store whose
// pixels have an alpha channel (Wayland's shared-memory buffers) clears
// what it is about to repaint to transparent; one without keeps it.
bool KeepsPaintedPixels(const QPaintDevice* device);

}
