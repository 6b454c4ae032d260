/*
 * Turns an image into a matrix of the same size, one byte a pixel. Both public functions hand
 * Convert a rule that maps a pixel to its byte, and Convert applies it to the pixels that are
 * opaque enough. The others keep the 0 that the matrix starts with.
 */
#include <panneau/imagematrix.h>

#include <limits>

namespace Panneau {

namespace {

constexpr int OpaqueEnough = 128;

// Reads the image once in a known 32-bit layout, whatever it was stored in.
template <class ToByte>
TByteMatrix Convert(const QImage& image, ToByte toByte)
{
    if (image.isNull())
        return {};
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    TByteMatrix matrix(pixels.width(), pixels.height());
    if (matrix.isNull())
        return matrix;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(line[x]) >= OpaqueEnough)
                matrix.set(x, y, toByte(line[x]));
        }
    }
    return matrix;
}

}

TByteMatrix ImageToMatrix(const QImage& image, const QList<QColor>& palette)
{
    // An index into the palette must fit a byte, hence at most 256 colours.
    if (palette.isEmpty() || palette.size() > 256) {
        qWarning("ImageToMatrix: a palette holds 1 to 256 colours, not %d", int(palette.size()));
        return {};
    }
    QList<QRgb> colours;
    for (const QColor& colour : palette)
        colours.append(colour.rgb());
    return Convert(image, [&](QRgb pixel) {
        int nearest = 0;
        int best = std::numeric_limits<int>::max();
        for (int i = 0; i < colours.size(); ++i) {
            const int dr = qRed(pixel) - qRed(colours[i]);
            const int dg = qGreen(pixel) - qGreen(colours[i]);
            const int db = qBlue(pixel) - qBlue(colours[i]);
            const int distance = dr * dr + dg * dg + db * db;
            // Strictly less, so the first of equally near colours wins: a grey of 100 between
            // entries of 90 and 110 gives index 0.
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
        return std::uint8_t(nearest);
    });
}

TByteMatrix ImageToLitMatrix(const QImage& image, int threshold, TLitPixels lit)
{
    return Convert(image, [&](QRgb pixel) {
        const bool bright = qGray(pixel) >= threshold;
        // With a threshold of 100, a grey of 180 gives 1 for Bright and 0 otherwise; a grey of 60
        // gives the reverse.
        return std::uint8_t(bright == (lit == TLitPixels::Bright) ? 1 : 0);
    });
}

}
