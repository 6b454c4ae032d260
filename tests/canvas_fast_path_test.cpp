// The canvas writes rectangles that lie inside a one-rectangle clip
// straight into the surface's rows, and a control presents only the area
// drawn since its last presentation. Both must give exactly the pixels of
// plain QPainter drawing.

#include <panneau/canvas.h>
#include "window_fixture.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

// Opaque, so the premultiplied format stores it unchanged. Its red is 16 and the first test's fill
// colours have a red of at least 40, so a pixel that was wrongly filled or wrongly left alone
// always shows.
constexpr QRgb Blank = 0xFF102030u;

// Rectangles of every kind: inside, across each edge, covering all,
// empty, inverted and far away, with odd and even sizes.
std::vector<TRect> SampleRects(int width, int height)
{
    // Right and bottom edges are exclusive: { width - 1, height - 1, width, height } is the single
    // pixel in the last corner.
    std::vector<TRect> rects = {
        { 1, 1, 4, 4 }, { 0, 0, 1, 1 }, { width - 1, height - 1, width, height }, { 2, 3, 7, 4 },
        { -3, 2, 2, 5 }, { width - 2, 1, width + 5, 3 }, { 3, -4, 6, 1 }, { 1, height - 1, 6, height + 9 },
        { -10, -10, width + 10, height + 10 }, { 5, 5, 5, 9 }, { 6, 2, 4, 8 }, { width + 1, 0, width + 4, 3 },
    };
    // A fixed seed gives the same rectangles on every run and for every clip, so a failure can be
    // repeated.
    std::uint32_t state = 12345;
    // A linear congruential step in wrapping unsigned arithmetic. The result comes from the upper
    // 16 bits because the low bits of such a generator repeat after short periods; it lies in 0 to
    // range - 1.
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % std::uint32_t(range));
    };
    // For a width of 23 the left edge runs from -3 to 25, so rectangles also start outside either
    // side. A side of next(8) may be 0, which adds more empty ones.
    for (int i = 0; i < 60; ++i) {
        const int left = next(width + 6) - 3;
        const int top = next(height + 6) - 3;
        // A braced list is evaluated left to right, so the two calls to next take their numbers in
        // the same order with every compiler.
        rects.push_back({ left, top, left + next(8), top + next(8) });
    }
    return rects;
}

struct ClipCase
{
    const char* name;
    QRegion clip;
};

}

// The same fills go through the canvas and through a QPainter with the same clip on a second
// image. The images are compared after the last fill, so the order of overlapping fills counts
// too.
TEST(CanvasFastPath, FillsEqualAPlainPainterForEveryClip)
{
    const int width = 23, height = 17;
    // The region of two separate rectangles cannot take the one-rectangle path, and the clip
    // larger than the surface checks that fills are still cut to the image's own rows.
    const ClipCase cases[] = {
        { "whole surface", QRegion(0, 0, width, height) },
        { "inner rectangle", QRegion(3, 2, 13, 11) },
        { "odd rectangle", QRegion(1, 4, 7, 9) },
        { "two rectangles", QRegion(0, 0, 9, 5) + QRegion(12, 7, 9, 9) },
        { "larger than the surface", QRegion(-5, -5, width + 10, height + 10) },
    };
    for (const ClipCase& c : cases) {
        QImage surface(width, height, QImage::Format_ARGB32_Premultiplied);
        QImage expected(width, height, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Blank);
        expected.fill(Blank);
        TCanvas canvas;
        canvas.Bind(&surface, c.clip);
        QPainter painter(&expected);
        painter.setClipRegion(c.clip);
        QRect expectedDrawn;
        int colour = 0;
        for (const TRect& rect : SampleRects(width, height)) {
            // The colour changes with every fill, so a later rectangle that covers an earlier one
            // can be told from it.
            const TColor color = RGBToColor(40 + colour * 7 % 200, colour * 13 % 256, 255 - colour % 256);
            ++colour;
            canvas.Brush()->SetColor(color);
            canvas.FillRect(rect);
            const QRect area = rect.ToQRect();
            // An area that QRect calls invalid must change no pixel and add nothing to the drawn
            // rectangle.
            if (area.isValid())
                painter.fillRect(area, ColorToQColor(color));
            // The drawn area is cut to the clip's bounding rectangle, not to the region or the
            // surface. With the clip that starts at -5, -5 the total is therefore QRect(-5, -5,
            // 33, 27), larger than the 23 x 17 image.
            expectedDrawn |= area.isValid() ? area & c.clip.boundingRect() : QRect();
        }
        // The painter has to finish before its image is read and compared.
        painter.end();
        EXPECT_EQ(surface, expected) << c.name;
        EXPECT_EQ(canvas.TakeDrawnRect(), expectedDrawn) << c.name;
        // Taking the drawn rectangle also resets it, so a second call without drawing in between
        // returns a null one.
        EXPECT_EQ(canvas.TakeDrawnRect(), QRect()) << c.name;
    }
}

TEST(CanvasFastPath, SystemColoursAndEveryWidthFillAlike)
{
    QImage surface(40, 9, QImage::Format_ARGB32_Premultiplied);
    // The copy shares its pixels with surface only until the fills below, which detach the two
    // images.
    QImage expected = surface;
    surface.fill(Blank);
    expected.fill(Blank);
    TCanvas canvas;
    canvas.Bind(&surface, QRegion(surface.rect()));
    QPainter painter(&expected);
    int left = 0;
    // Widths 1 to 8 side by side use 36 of the 40 columns, starting at odd and even places; the
    // last four must stay blank.
    for (int width = 1; width <= 8; ++width) {
        // Odd widths use a system colour, which has to be resolved to real channel values before
        // pixels can be written.
        const TColor color = width % 2 ? clBtnFace : RGBToColor(width * 30, 0, 0);
        canvas.Brush()->SetColor(color);
        // Width 5, for instance, starts at column 10 and covers rows 2 to 7: top 5 % 3 = 2,
        // exclusive bottom 9 - 1 = 8, so the painter below gets a height of 6.
        canvas.FillRect({ left, width % 3, left + width, 9 - width % 2 });
        painter.fillRect(QRect(left, width % 3, width, 9 - width % 2 - width % 3), ColorToQColor(color));
        left += width;
    }
    painter.end();
    EXPECT_EQ(surface, expected);
}

namespace {

struct PanelCase
{
    const char* name;
    int colCount, rowCount, colWidth, rowHeight;
    int dataWidth, dataHeight;
};

// The picture a panel must show for a matrix: the background, the grid and
// one rectangle per spot, drawn with a plain painter.
QImage ReferencePicture(const TPanneau& panel, const std::vector<std::uint8_t>& data, int dataWidth, int dataHeight)
{
    // QImage's comparison takes the format into account, so this has to be the format of the
    // host's screen picture.
    QImage picture(panel.Width(), panel.Height(), QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), ColorToQColor(panel.BackGroundColor()));
    // Each spot has one grid line before it. A spot width of 3 gives a pitch of 4: lines at 0, 4,
    // 8 and spots from 1, 5, 9. The loops run up to and including the count to draw the closing
    // line.
    const int pitchX = panel.ColWidth() + 1, pitchY = panel.RowHeight() + 1;
    for (int k = 0; k <= panel.ColCount(); ++k)
        painter.fillRect(k * pitchX, 0, 1, picture.height(), ColorToQColor(panel.GridColor()));
    for (int k = 0; k <= panel.RowCount(); ++k)
        painter.fillRect(0, k * pitchY, picture.width(), 1, ColorToQColor(panel.GridColor()));
    // Panel places beyond the matrix keep the background, and matrix cells beyond the panel are
    // not drawn.
    for (int r = 0; r < std::min(panel.RowCount(), dataHeight); ++r) {
        for (int c = 0; c < std::min(panel.ColCount(), dataWidth); ++c) {
            // Rows are dataWidth cells apart, whatever the panel's column count is, and any value
            // but 0 is lit.
            const bool lit = data[std::size_t(r) * std::size_t(dataWidth) + std::size_t(c)] != 0;
            painter.fillRect(c * pitchX + 1, r * pitchY + 1, panel.ColWidth(), panel.RowHeight(),
                ColorToQColor(lit ? panel.SpotColor() : panel.BackGroundColor()));
        }
    }
    return picture;
}

// Turns the whole matrix by one place, with what leaves on one side coming back on the other. The
// size must be a multiple of a width above 0, or the row loops would step past the end.
void Rotate(std::vector<std::uint8_t>& data, int width, std::uint8_t direction)
{
    auto begin = data.begin();
    switch (direction) {
    // Left: a row 1 2 3 becomes 2 3 1.
    case 0:
        for (auto row = begin; row != data.end(); row += width)
            std::rotate(row, row + 1, row + width);
        break;
    // Right: a row 1 2 3 becomes 3 1 2.
    case 1:
        for (auto row = begin; row != data.end(); row += width)
            std::rotate(row, row + width - 1, row + width);
        break;
    // Up: the first row moves to the end as a block; the next case brings the last row to the
    // front.
    case 2: std::rotate(begin, begin + width, data.end()); break;
    case 3: std::rotate(begin, data.end() - width, data.end()); break;
    default: break;
    }
}

}

TEST(CanvasFastPath, ScrolledPanelShowsWhatAPlainPainterDraws)
{
    const PanelCase cases[] = {
        { "odd spots, matrix wider", 7, 3, 3, 5, 11, 3 },
        { "single-pixel spots", 9, 5, 1, 1, 9, 5 },
        { "wide flat spots, matrix smaller", 5, 4, 6, 1, 4, 3 },
        { "tall spots, one row", 6, 1, 2, 7, 8, 1 },
    };
    const char* const directions[] = { "left", "right", "up", "down", "none" };
    for (const PanelCase& c : cases) {
        for (std::uint8_t direction = 0; direction < 5; ++direction) {
            SCOPED_TRACE(std::string(c.name) + ", " + directions[direction]);
            HostWindow host(QSize(120, 60));
            auto* panel = new TPanneau(nullptr);
            panel->SetColCount(c.colCount);
            panel->SetRowCount(c.rowCount);
            panel->SetColWidth(c.colWidth);
            panel->SetRowHeight(c.rowHeight);
            panel->SetBackGroundColor(RGBToColor(10, 90, 30));
            panel->SetGridColor(RGBToColor(200, 20, 0));
            panel->SetSpotColor(RGBToColor(250, 240, 5));
            std::vector<std::uint8_t> data(std::size_t(c.dataWidth) * std::size_t(c.dataHeight));
            // Cells 0 and 3 of every five are lit, with values from 1 to 3: the first ten are 1 0
            // 0 1 0 3 0 0 3 0. The different values reveal a wrong move that a plain on and off
            // pattern could hide.
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = std::uint8_t(i * 7 % 5 < 2 ? 1 + i % 3 : 0);
            std::vector<std::uint8_t> reference = data;
            panel->SetData(data.data(), c.dataWidth, c.dataHeight);
            // The host's widget owns the panel from here on, so the test never deletes it.
            panel->setParent(host.Widget());
            panel->SetBounds(5, 3, panel->Width(), panel->Height());
            // The unscrolled panel is settled first, so that the picture checked below depends on
            // how the scrolls update it.
            host.Settle();
            // Two scrolls come before one settle, so the changes of both have to reach the screen
            // together.
            for (int step = 0; step < 2; ++step) {
                panel->ScrollData(direction);
                Rotate(reference, c.dataWidth, direction);
            }
            host.Settle();
            // ScrollData turns the caller's own matrix in place, so data itself has to match the
            // reference.
            ASSERT_EQ(data, reference);
            const QImage shown = host.Screen().copy(panel->geometry());
            EXPECT_EQ(shown, ReferencePicture(*panel, reference, c.dataWidth, c.dataHeight));
        }
    }
}
