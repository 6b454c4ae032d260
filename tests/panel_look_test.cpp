// The LED look (round and round-cornered spots, unlit spots of their own
// colour, the glow) and the grid at fractional display scales, drawn by
// the renderer onto images of their own.

#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>
#include <panneau/valuecolors.h>
#include "rendered_panel.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Panneau;

using Picture = std::vector<std::string>;
using namespace PanelGeometry;

namespace {

constexpr TColor Back = RGBToColor(0, 40, 0);
constexpr TColor Grid = clBlack;
constexpr TColor Lit = RGBToColor(255, 200, 0);
constexpr TColor Unlit = RGBToColor(60, 50, 0);

// A row of `cols` spots of 4 x 4 pixels over the given bytes.
TPanelView RowOf(const std::vector<std::uint8_t>& bytes, int rows = 1)
{
    TPanelView view;
    view.ColCount = int(bytes.size()) / rows;
    view.RowCount = rows;
    view.ColWidth = 4;
    view.RowHeight = 4;
    view.Data = bytes.data();
    view.DataWidth = view.ColCount;
    view.DataHeight = rows;
    view.LastVisibleCol = view.ColCount - 1;
    view.LastVisibleRow = rows - 1;
    view.BackGroundColor = Back;
    view.GridColor = Grid;
    view.SpotColor = Lit;
    return view;
}

// The device pixels of spot (col, row) as characters: '#' the colour
// `full`, '.' the background, '+' anything between.
Picture SpotPicture(const QImage& image, const TPanelView& view, qreal scale, int col, int row, TColor full)
{
    const DeviceAxis x = deviceAxis(view.ColCount, view.ColWidth, scale);
    const DeviceAxis y = deviceAxis(view.RowCount, view.RowHeight, scale);
    Picture picture;
    for (int dy = 0; dy < y.spotSize(row); ++dy) {
        std::string line;
        for (int dx = 0; dx < x.spotSize(col); ++dx) {
            const QRgb pixel = image.pixel(x.spotAt(col) + dx, y.spotAt(row) + dy);
            line += pixel == ColorToPixel(full) ? '#' : pixel == ColorToPixel(Back) ? '.' : '+';
        }
        picture.push_back(line);
    }
    return picture;
}

std::string Show(const Picture& picture)
{
    std::string text;
    for (const std::string& line : picture)
        text += "\n" + line;
    return text;
}

struct ShapeCase
{
    const char* name;
    Panneau::SpotShape shape;
    qreal scale;
    Picture expected;
};

const ShapeCase ShapeCases[] = {
    { "square at 1", Panneau::Square, 1, { "####", "####", "####", "####" } },
    { "square at 1.5", Panneau::Square, 1.5, { "######", "######", "######", "######", "######", "######" } },
    { "square at 2", Panneau::Square, 2, { "########", "########", "########", "########", "########", "########", "########", "########" } },
    // At 4 x 4 pixels a round spot and a round-cornered one differ only in
    // how much of each edge pixel they cover.
    { "round at 1", Panneau::Round, 1, { "++++", "+##+", "+##+", "++++" } },
    { "round at 1.5", Panneau::Round, 1.5, { "++++++", "+####+", "+####+", "+####+", "+####+", "++++++" } },
    { "round at 2", Panneau::Round, 2, { ".++++++.", "++####++", "+######+", "+######+", "+######+", "+######+", "++####++", ".++++++." } },
    { "rounded square at 1", Panneau::RoundedSquare, 1, { "++++", "+##+", "+##+", "++++" } },
    { "rounded square at 1.5", Panneau::RoundedSquare, 1.5, { "++##++", "+####+", "######", "######", "+####+", "++##++" } },
    { "rounded square at 2", Panneau::RoundedSquare, 2,
      { "+++##+++", "+######+", "+######+", "########", "########", "+######+", "+######+", "+++##+++" } },
};

}

// Each shape's spot against its picture, and every spot of its size on
// the board the same picture: a spot is one picture copied, wherever it
// lies. The pictures at 1.5 are of the board's first spot, 6 x 6 device
// pixels of the 39 x 16 that 5 x 2 spots fill, where others are 7 wide.
TEST(PanelLook, EachShapeDrawsItsSpotAtEachScale)
{
    const std::vector<std::uint8_t> bytes = { 1, 0, 1, 1, 0, 1, 1, 1, 1, 0 };
    for (const ShapeCase& c : ShapeCases) {
        SCOPED_TRACE(c.name);
        TPanelView view = RowOf(bytes, 2);
        view.Shape = c.shape;
        const QImage image = Rendered(view, c.scale);
        EXPECT_EQ(Show(SpotPicture(image, view, c.scale, 0, 0, Lit)), Show(c.expected));
        std::map<std::pair<std::size_t, std::size_t>, Picture> bySize;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col) {
                const Picture spot = SpotPicture(image, view, c.scale, col, row, Lit);
                if (bytes[std::size_t(row * 5 + col)] == 0) {
                    EXPECT_EQ(Show(spot), Show(Picture(spot.size(), std::string(spot.front().size(), '.')))) << col << "," << row;
                    continue;
                }
                const auto [first, isNew] = bySize.try_emplace({ spot.front().size(), spot.size() }, spot);
                EXPECT_EQ(spot, first->second) << col << "," << row;
            }
    }
}

// A value with a colour of its own shows in that colour, in the spot's
// shape, whatever the shape and the scale (spots 0 and 2 are of one size).
TEST(PanelLook, ValueColoursTakeEveryShape)
{
    constexpr TColor Red = RGBToColor(220, 0, 0);
    const std::vector<std::uint8_t> bytes = { 2, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    TValueColors colors;
    colors.Set(2, Red);
    for (const ShapeCase& c : ShapeCases) {
        SCOPED_TRACE(c.name);
        TPanelView view = RowOf(bytes, 2);
        view.Shape = c.shape;
        view.ValueColors = &colors;
        const QImage image = Rendered(view, c.scale);
        EXPECT_EQ(Show(SpotPicture(image, view, c.scale, 0, 0, Red)), Show(c.expected));
        EXPECT_EQ(Show(SpotPicture(image, view, c.scale, 2, 0, Lit)), Show(c.expected));
    }
}

// Unlit spots in a colour of their own take the spot's shape; by default
// they are the background, as a panel always drew them. The glow lights a
// halo around the dot that stays inside the spot: the grid is untouched.
TEST(PanelLook, UnlitColourAndGlow)
{
    const std::vector<std::uint8_t> bytes = { 1, 0 };
    TPanelView view = RowOf(bytes);
    view.Shape = Panneau::Round;
    const qreal scale = 2;
    const QImage plain = Rendered(view, scale);
    EXPECT_EQ(Show(SpotPicture(plain, view, scale, 1, 0, Unlit)), Show(Picture(8, "........")));

    view.UnlitColor = Unlit;
    const QImage unlit = Rendered(view, scale);
    EXPECT_EQ(Show(SpotPicture(unlit, view, scale, 1, 0, Unlit)),
              Show({ ".++++++.", "++####++", "+######+", "+######+", "+######+", "+######+", "++####++", ".++++++." }));
    // Lit spots are as they were.
    EXPECT_EQ(SpotPicture(unlit, view, scale, 0, 0, Lit), SpotPicture(plain, view, scale, 0, 0, Lit));

    view.Glow = true;
    const QImage glowing = Rendered(view, scale);
    // A smaller dot of the full colour inside a halo that fades out.
    EXPECT_EQ(Show(SpotPicture(glowing, view, scale, 0, 0, Lit)),
              Show({ ".++++++.", "++++++++", "+++##+++", "++####++", "++####++", "+++##+++", "++++++++", ".++++++." }));
    // The halo is the spot's colour, dimmed: brighter towards the dot.
    const PanelGeometry::DeviceAxis x = deviceAxis(view.ColCount, view.ColWidth, scale);
    const QRgb inner = glowing.pixel(x.spotAt(0) + 1, x.spotAt(0) + 4);
    const QRgb outer = glowing.pixel(x.spotAt(0), x.spotAt(0) + 4);
    EXPECT_GT(qRed(inner), qRed(outer));
    EXPECT_GT(qRed(outer), qRed(ColorToPixel(Back)));
    EXPECT_LE(qRed(inner), qRed(ColorToPixel(Lit)));
    // The unlit spot does not glow.
    EXPECT_EQ(SpotPicture(glowing, view, scale, 1, 0, Unlit), SpotPicture(unlit, view, scale, 1, 0, Unlit));
    // Every grid pixel is still the grid's.
    for (int dy = 0; dy < glowing.height(); ++dy)
        for (int dx = 0; dx < glowing.width(); ++dx)
            if (dx % x.pitch < x.line || dy % x.pitch < x.line) {
                ASSERT_EQ(glowing.pixel(dx, dy), ColorToPixel(Grid)) << dx << "," << dy;
            }
}

// The grid over a whole board at fractional scales: along a row and a
// column of device pixels it reaches the panel's far edge, every line one
// device pixel, neighbouring spots at most one device pixel apart, in the
// default look and the LED look alike; spots of a size share a picture.
TEST(PanelLook, GridFillsThePanelAtFractionalScales)
{
    std::vector<std::uint8_t> bytes(58 * 7);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i % 4 != 0);
    for (const qreal scale : { 1.25, 1.5, 1.75 }) {
        for (const Panneau::SpotShape shape : { Panneau::Square, Panneau::Round }) {
            SCOPED_TRACE(std::to_string(scale) + (shape == Panneau::Square ? " square" : " round"));
            TPanelView view = RowOf(bytes, 7);
            view.Shape = shape;
            const QImage image = Rendered(view, scale);
            const PanelGeometry::DeviceAxis x = deviceAxis(view.ColCount, view.ColWidth, scale);
            const PanelGeometry::DeviceAxis y = deviceAxis(view.RowCount, view.RowHeight, scale);
            // The grid ends at the image's far edge or a device pixel short
            // of it (the image is the panel's length rounded).
            EXPECT_GE(x.extent(), image.width() - 1);
            EXPECT_GE(y.extent(), image.height() - 1);
            // The runs of grid pixels and of the others between them, along
            // a row through the spots of row 3 and down a column through
            // the spots of column 10, to the grid's far edge.
            struct Runs
            {
                std::vector<int> Lines;
                std::vector<int> Spots;
            };
            auto runs = [&](bool across) {
                Runs found;
                const int end = across ? x.extent() : y.extent();
                int run = 0;
                bool onLine = true;
                for (int d = 0; d <= end; ++d) {
                    const bool line = d < end && (across ? image.pixel(d, y.spotAt(3) + 1) : image.pixel(x.spotAt(10) + 1, d)) == ColorToPixel(Grid);
                    if (d == end || line != onLine) {
                        (onLine ? found.Lines : found.Spots).push_back(run);
                        run = 0;
                        onLine = line;
                    }
                    ++run;
                }
                return found;
            };
            for (const bool across : { true, false }) {
                SCOPED_TRACE(across ? "across" : "down");
                const Runs found = runs(across);
                const int count = across ? view.ColCount : view.RowCount;
                EXPECT_EQ(found.Lines, std::vector<int>(std::size_t(count + 1), 1));
                ASSERT_EQ(found.Spots.size(), std::size_t(count));
                for (std::size_t k = 1; k < found.Spots.size(); ++k)
                    EXPECT_LE(std::abs(found.Spots[k] - found.Spots[k - 1]), 1) << k;
            }
            // Each spot's picture is the same wherever a spot of its size lies.
            std::map<std::pair<int, int>, Picture> bySize;
            for (int row = 0; row < view.RowCount; ++row)
                for (int col = 0; col < view.ColCount; ++col)
                    if (bytes[std::size_t(row * 58 + col)]) {
                        const Picture spot = SpotPicture(image, view, scale, col, row, Lit);
                        const auto [it, first] = bySize.try_emplace({ x.spotSize(col), y.spotSize(row) }, spot);
                        ASSERT_EQ(spot, it->second) << col << "," << row;
                    }
            EXPECT_EQ(bySize.size(), std::size_t(x.isEven() ? 1 : 2) * std::size_t(y.isEven() ? 1 : 2));
        }
    }
}

// The default look draws exactly the squares it always drew, whatever
// the LED look's colours say while it is off.
TEST(PanelLook, DefaultLookIsThePlainBoard)
{
    const std::vector<std::uint8_t> bytes = { 1, 0, 1, 1, 0, 0 };
    TPanelView view = RowOf(bytes, 2);
    for (const qreal scale : { 1.0, 2.0 }) {
        const QImage image = Rendered(view, scale);
        const int s = int(scale);
        for (int dy = 0; dy < image.height(); ++dy)
            for (int dx = 0; dx < image.width(); ++dx) {
                const int lx = dx / s, ly = dy / s;
                const bool line = lx % 5 == 0 || ly % 5 == 0;
                const TColor expected = line ? Grid : bytes[std::size_t(ly / 5 * 3 + lx / 5)] ? Lit : Back;
                ASSERT_EQ(image.pixel(dx, dy), ColorToPixel(expected)) << dx << "," << dy << " at " << scale;
            }
    }
}
