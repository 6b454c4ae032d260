#pragma once

#include <QImage>
#include <QRect>

class QPaintDevice;

// Makes `view` an image that shares the pixels of `area` of `device` (a
// window's backing store), so that a canvas draws on them in a control's
// own coordinates. Fails where the device is not an image of opaque
// 32-bit pixels, one per logical pixel, or `area` does not lie wholly in
// it.
bool ShareWindowPixels(QPaintDevice* device, const QRect& area, QImage& view);
