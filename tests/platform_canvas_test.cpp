/*
 * Draws on a tiny in-memory image through a canvas and compares the result with rows of text, then
 * checks how colour values turn into RGB. The fixture blackens the image, binds the canvas to it
 * with a clip region and makes brush and pen white; the drawing tests then read the pixels back as
 * '#' and '.'. The colour tests need a running QGuiApplication, since system colours come from its
 * palette.
 */
#include <panneau/canvas.h>
#include "window_fixture.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace Panneau;

namespace {

// A 6 x 4 surface of '.' pixels that a canvas draws on in '#'.
class SmallSurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image.fill(0xFF000000u);
        canvas.Bind(&image, QRegion(0, 0, 6, 4));
        canvas.Brush()->SetColor(clWhite);
        canvas.Pen()->SetColor(clWhite);
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < image.height(); ++y) {
            std::string row;
            // Only opaque white counts as '#', so a blended edge pixel would show as '.' and fail
            // the comparison.
            for (int x = 0; x < image.width(); ++x)
                row += image.pixel(x, y) == 0xFFFFFFFFu ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    QImage image { 6, 4, QImage::Format_ARGB32_Premultiplied };
    TCanvas canvas;
};

}

TEST_F(SmallSurface, FillRectExcludesRightAndBottomEdges)
{
    canvas.FillRect({ 1, 1, 3, 2 });
    EXPECT_EQ(Rows(), (std::vector<std::string> { "......", ".##...", "......", "......" }));
}

TEST_F(SmallSurface, FillRectIsClippedAndIgnoresEmptyRects)
{
    canvas.FillRect({ 4, -2, 9, 1 });
    canvas.FillRect({ 3, 3, 3, 9 });
    // Right is less than left here. With its sides swapped it would paint the pixel at 1,3; it
    // must paint nothing.
    canvas.FillRect({ 2, 3, 1, 4 });
    EXPECT_EQ(Rows(), (std::vector<std::string> { "....##", "......", "......", "......" }));
}

TEST_F(SmallSurface, LinesExcludeTheirEndPointInEveryDirection)
{
    struct Case { QPoint from, to; std::vector<std::string> expected; };
    const Case cases[] = {
        { { 0, 1 }, { 4, 1 }, { "......", "####..", "......", "......" } },
        { { 4, 1 }, { 0, 1 }, { "......", ".####.", "......", "......" } },
        { { 2, 0 }, { 2, 3 }, { "..#...", "..#...", "..#...", "......" } },
        { { 2, 3 }, { 2, 0 }, { "......", "..#...", "..#...", "..#..." } },
        { { 0, 0 }, { 3, 3 }, { "#.....", ".#....", "..#...", "......" } },
        { { 1, 1 }, { 1, 1 }, { "......", "......", "......", "......" } },
        { { 0, 2 }, { 100, 2 }, { "......", "......", "######", "......" } },
    };
    for (const Case& c : cases) {
        image.fill(0xFF000000u);
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
        EXPECT_EQ(Rows(), c.expected) << "from " << c.from.x() << "," << c.from.y() << " to " << c.to.x() << "," << c.to.y();
        // The pen moves to the requested end even where nothing can be drawn: 100,2 lies far
        // outside the 6 columns.
        EXPECT_EQ(canvas.PenPos(), c.to);
    }
}

TEST_F(SmallSurface, ClipBoxEnclosesTheClipRegion)
{
    // The second part starts at 3,2 and is 2 x 2, so the box runs from 1,0 to 5,4. Filling that
    // box marks only the two parts, not the gap between them.
    canvas.Bind(&image, QRegion(1, 0, 2, 1) + QRegion(3, 2, 2, 2));
    EXPECT_EQ(canvas.ClipRect(), (TRect { 1, 0, 5, 4 }));
    canvas.FillRect(canvas.ClipRect());
    EXPECT_EQ(Rows(), (std::vector<std::string> { ".##...", "......", "...##.", "...##." }));
}

TEST(Colors, RgbValuesAndSystemColoursResolve)
{
    EXPECT_EQ(ColorToRgb(clGreen), qRgb(0, 0x80, 0));
    EXPECT_EQ(ColorToRgb(clLime), qRgb(0, 0xFF, 0));
    EXPECT_EQ(ColorToRgb(RGBToColor(1, 2, 3)), qRgb(1, 2, 3));
    // Red sits in the low byte, so 1, 2, 3 gives 0x030201, the reverse of qRgb's order.
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), 0x030201);
    EXPECT_LT(clBtnFace, 0);
    EXPECT_EQ(ColorToRgb(clBtnFace), QGuiApplication::palette().color(QPalette::Button).rgb());
    EXPECT_EQ(ColorToRgb(clWindowText), QGuiApplication::palette().color(QPalette::WindowText).rgb());
}

TEST(Colors, SystemColourFollowsThePaletteWhenTheBrushIsSet)
{
    TBrush brush(clBtnFace);
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    QGuiApplication::setPalette(palette);
    // The brush already has this colour, yet setting it again must look the palette up afresh
    // instead of returning early as unchanged.
    brush.SetColor(clBtnFace);
    EXPECT_EQ(brush.Pixel(), qRgb(10, 20, 30));
    QGuiApplication::setPalette(saved);
}
