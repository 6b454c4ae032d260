#pragma once

#include <panneau/bytematrix.h>

#include <QColor>
#include <QImage>
#include <QList>

namespace Panneau {

// Pictures as data matrices, for logos and icons: one byte per pixel, the
// image's rows and columns becoming the matrix's. A pixel that is mostly
// transparent (alpha below 128) is always unlit.

// Each pixel becomes the index of the palette colour nearest to it (by
// distance in RGB; the lower index on a tie). Index 0 is the unlit colour,
// so a palette { Qt::black, Qt::red, Qt::yellow } turns black into unlit
// spots. A palette of no colours or of more than 256 gives a null matrix,
// with a warning.
TByteMatrix ImageToMatrix(const QImage& image, const QList<QColor>& palette);

// Which pixels light their spot when an image is read by brightness.
enum class TLitPixels { Bright, Dark };

// Each pixel becomes 1 (lit) or 0 by its luminance (qGray, 0 to 255):
// with TLitPixels::Bright a pixel at or above `threshold` is lit, with
// TLitPixels::Dark one below it (for dark drawings on a light ground).
TByteMatrix ImageToLitMatrix(const QImage& image, int threshold = 128, TLitPixels lit = TLitPixels::Bright);

}
