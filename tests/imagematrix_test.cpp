/*
 * Turns small images into byte matrices and compares every value, once by nearest palette colour
 * (ImageToMatrix) and once by a brightness threshold (ImageToLitMatrix). Row() builds one-row
 * images from listed colours, and Bytes() flattens the resulting matrix for comparison.
 * Transparent pixels, null images and palettes of a refused size are covered as well.
 */
#include <panneau/imagematrix.h>

#include "kept_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Panneau;

namespace {

// Values come row by row, widened to int so that they compare with plain numbers. An empty matrix
// gives an empty vector.
std::vector<int> Bytes(const TByteMatrix& matrix)
{
    return std::vector<int>(matrix.data(), matrix.data() + std::size_t(matrix.width()) * matrix.height());
}

// A one-row image of the given pixels.
QImage Row(const std::vector<QColor>& pixels, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(int(pixels.size()), 1, format);
    for (int x = 0; x < int(pixels.size()); ++x)
        image.setPixelColor(x, 0, pixels[std::size_t(x)]);
    return image;
}

TEST(ImageMatrix, PixelsTakeTheIndexOfTheNearestPaletteColour)
{
    const QList<QColor> palette { Qt::black, Qt::red, Qt::yellow, QColor(0, 0, 200) };
    struct Case { const char* name; QColor pixel; int index; };
    // The expected indices agree with plain RGB distance: (140, 0, 0) is 115 from red and 140 from
    // black, while (100, 0, 0) is 155 from red and 100 from black. Index 0 also stands for unlit,
    // so a fully transparent pixel gets it whatever its colour.
    const Case cases[] = {
        { "black is unlit", Qt::black, 0 },
        { "exact red", Qt::red, 1 },
        { "dark red is nearer red than black", QColor(140, 0, 0), 1 },
        { "dim red is nearer black", QColor(100, 0, 0), 0 },
        { "orange is nearer yellow", QColor(255, 200, 0), 2 },
        { "blue to the palette's blue", Qt::blue, 3 },
        { "white is nearest yellow", Qt::white, 2 },
        { "transparent red is unlit", QColor(255, 0, 0, 0), 0 },
        { "half-transparent red is still red", QColor(255, 0, 0, 128), 1 },
    };
    for (const Case& c : cases) {
        const TByteMatrix matrix = ImageToMatrix(Row({ c.pixel }), palette);
        EXPECT_EQ(Bytes(matrix), std::vector<int> { c.index }) << c.name;
    }
}

TEST(ImageMatrix, KeepsTheImagesRowsAndColumns)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The lit pixels sit in opposite corners of an image that is not square, so a mirrored or
    // transposed matrix would not match.
    image.setPixelColor(2, 0, Qt::white);
    image.setPixelColor(0, 1, Qt::white);
    const TByteMatrix matrix = ImageToLitMatrix(image);
    EXPECT_EQ(matrix.width(), 3);
    EXPECT_EQ(matrix.height(), 2);
    EXPECT_EQ(Bytes(matrix), (std::vector<int> { 0, 0, 1, 1, 0, 0 }));
}

TEST(ImageMatrix, LuminanceThresholdLightsBrightOrDarkPixels)
{
    // Grey levels 0, 127, 128, 255 in an indexed image, read through
    // whatever format it is stored in.
    const QImage image = Row({ QColor(0, 0, 0), QColor(127, 127, 127), QColor(128, 128, 128), QColor(255, 255, 255) })
                             .convertToFormat(QImage::Format_Indexed8);
    // The default threshold parts 127 from 128, and a level equal to the threshold counts as
    // bright. Dark lights exactly the others, so no opaque pixel is lit both ways.
    EXPECT_EQ(Bytes(ImageToLitMatrix(image)), (std::vector<int> { 0, 0, 1, 1 }));
    EXPECT_EQ(Bytes(ImageToLitMatrix(image, 128, TLitPixels::Dark)), (std::vector<int> { 1, 1, 0, 0 }));
    EXPECT_EQ(Bytes(ImageToLitMatrix(image, 200)), (std::vector<int> { 0, 0, 0, 1 }));
    // At alpha 10 a pixel stays unlit in both modes, though opaque white would be lit as bright
    // and opaque black as dark.
    EXPECT_EQ(Bytes(ImageToLitMatrix(Row({ QColor(255, 255, 255, 10) }), 128, TLitPixels::Bright)), std::vector<int> { 0 });
    EXPECT_EQ(Bytes(ImageToLitMatrix(Row({ QColor(0, 0, 0, 10) }), 128, TLitPixels::Dark)), std::vector<int> { 0 });
}

TEST(ImageMatrix, NullImageAndBadPalettes)
{
    EXPECT_TRUE(ImageToLitMatrix(QImage()).isEmpty());
    EXPECT_TRUE(ImageToMatrix(QImage(), { Qt::black }).isEmpty());
    // Sizes 0 and 257 lie just outside the accepted range at either end.
    for (const QList<QColor>& refused : { QList<QColor>(), QList<QColor>(257, Qt::red) }) {
        // Made anew in each round, which empties Lines(), so the single warning expected is this
        // palette's.
        KeptWarnings warnings;
        EXPECT_TRUE(ImageToMatrix(Row({ Qt::red }), refused).isNull());
        ASSERT_EQ(KeptWarnings::Lines().size(), 1);
        EXPECT_TRUE(KeptWarnings::Lines()[0].contains("a palette holds 1 to 256 colours")) << qPrintable(KeptWarnings::Lines()[0]);
    }
    // 256 colours still fit a byte: the last one is index 255.
    QList<QColor> palette(256, Qt::black);
    // Green stands only in the last place, so the search has to reach it and the byte has to hold
    // 255 without wrapping.
    palette[255] = Qt::green;
    EXPECT_EQ(Bytes(ImageToMatrix(Row({ Qt::green }), palette)), std::vector<int> { 255 });
}

}
