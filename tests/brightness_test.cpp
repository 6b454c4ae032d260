// The board's brightness: lit colours, the unlit colour and the glow are
// drawn with each channel scaled; the background, the grid and the colours
// as the program set them stay as they were.

#include <panneau/panelgeometry.h>
#include <panneau/panelimage.h>
#include <panneau/panelrenderer.h>
#include <panneau/valuecolors.h>
#include "window_fixture.h"
#include "rendered_panel.h"

#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Panneau;

using namespace PanelGeometry;

namespace {

// Odd channels, so that halving has to round (255 -> 128, 1 -> 1).
constexpr TColor Lit = RGBToColor(255, 200, 1);
constexpr TColor Unlit = RGBToColor(61, 50, 0);
constexpr TColor Amber = RGBToColor(255, 191, 0);
constexpr TColor Red = RGBToColor(221, 11, 11);

// A channel at 50 %, rounded half up.
int Half(int channel)
{
    return (channel + 1) / 2;
}

struct LookCase
{
    const char* Name;
    Panneau::SpotShape Shape;
    TColor UnlitColor;
    bool Glow;
    qreal Scale;
    TColor Back;
    // Antialiased edges blend the spot's colour into the background: the
    // blend of a halved colour may differ from half the blend by one.
    int Tolerance;
};

}

// Every pixel of a board at 50 % against the same board at 100 %: the
// background and grid unchanged, every other pixel (lit spots in the spot
// colour and in value colours, unlit spots of their own colour, the glow)
// halved in each channel.
TEST(Brightness, HalfBrightnessHalvesEverySpotColourAndNothingElse)
{
    const LookCase cases[] = {
        { "square spots", Panneau::Square, clNone, false, 1, RGBToColor(0, 40, 0), 0 },
        { "square spots at 1.5", Panneau::Square, clNone, false, 1.5, RGBToColor(0, 40, 0), 0 },
        { "square spots with an unlit colour", Panneau::Square, Unlit, false, 1, RGBToColor(0, 40, 0), 0 },
        // On a black board a blend scales with its colour.
        { "round spots with an unlit colour and glow", Panneau::Round, Unlit, true, 1, clBlack, 1 },
        { "rounded squares with glow at 1.5", Panneau::RoundedSquare, Unlit, true, 1.5, clBlack, 1 },
    };
    const std::vector<std::uint8_t> bytes = { 1, 0, 2, 3, 1, 0, 3, 4 };
    for (const bool withValueColours : { false, true }) {
        for (const LookCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (withValueColours ? ", value colours" : ""));
            TValueColors own;
            own.Set(2, Amber);
            own.Set(3, Red);
            TPanelView view;
            view.ColCount = 4;
            view.RowCount = 2;
            view.ColWidth = 6;
            view.RowHeight = 6;
            view.Data = bytes.data();
            view.DataWidth = 4;
            view.DataHeight = 2;
            view.LastVisibleCol = 3;
            view.LastVisibleRow = 1;
            view.BackGroundColor = c.Back;
            view.GridColor = RGBToColor(9, 9, 9);
            view.SpotColor = Lit;
            view.ValueColors = withValueColours ? &own : nullptr;
            view.Shape = c.Shape;
            view.UnlitColor = c.UnlitColor;
            view.Glow = c.Glow;

            const QImage full = Rendered(view, c.Scale);
            view.Brightness = 50;
            const QImage half = Rendered(view, c.Scale);
            const QRgb back = ColorToPixel(view.BackGroundColor);
            const QRgb grid = ColorToPixel(view.GridColor);
            int changed = 0;
            int wrong = 0;
            for (int y = 0; y < full.height(); ++y) {
                for (int x = 0; x < full.width(); ++x) {
                    const QRgb before = full.pixel(x, y);
                    const QRgb after = half.pixel(x, y);
                    if (before == back || before == grid) {
                        wrong += after != before;
                        continue;
                    }
                    ++changed;
                    const bool near = std::abs(qRed(after) - Half(qRed(before))) <= c.Tolerance
                        && std::abs(qGreen(after) - Half(qGreen(before))) <= c.Tolerance
                        && std::abs(qBlue(after) - Half(qBlue(before))) <= c.Tolerance;
                    if (!near && wrong++ == 0)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << before << " became " << after;
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(changed, 0);
        }
    }
}

// On the widget: one announcement per real change, values outside 0 to 100
// ignored, the colours as set kept, and 100 % the board as it was.
TEST(Brightness, WidgetDimsAndComesBackToTheSamePixels)
{
    HostWindow host;
    std::vector<std::uint8_t> bytes { 0, 1, 2, 1, 0, 2 };
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetBounds(4, 4, 16, 16);
    panel->SetColCount(int(bytes.size()));
    panel->SetRowCount(1);
    panel->SetSpotColor(Lit);
    panel->setUnlitColor(Panneau::ColorToQColor(Unlit));
    panel->setValueColor(2, Panneau::ColorToQColor(Amber));
    panel->SetData(bytes.data(), int(bytes.size()), 1);
    host.Settle();
    const QRect area = panel->geometry();
    const QImage before = host.Screen().copy(area);

    QSignalSpy spy(panel, &TPanneau::brightnessChanged);
    for (int ignored : { 100, -1, 101 })
        panel->setBrightness(ignored);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(panel->brightness(), 100);
    panel->setBrightness(50);
    panel->setBrightness(50);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0), QVariant(50));

    host.Settle();
    const QImage half = host.Screen().copy(area);
    const auto spotPixel = [](const QImage& image, int col) { return image.pixel(gridLine(col, 2) + 1, 1) & 0xFFFFFFu; };
    EXPECT_EQ(spotPixel(half, 0), qRgb(31, 25, 0) & 0xFFFFFFu);
    EXPECT_EQ(spotPixel(half, 1), qRgb(128, 100, 1) & 0xFFFFFFu);
    EXPECT_EQ(spotPixel(half, 2), qRgb(128, 96, 0) & 0xFFFFFFu);
    // Recordings and previews show the board as dimmed as it stands.
    EXPECT_EQ(spotPixel(PanelImage::of(*panel), 1), qRgb(128, 100, 1) & 0xFFFFFFu);
    EXPECT_EQ(panel->SpotColor(), Lit);
    EXPECT_EQ(panel->unlitColor(), ColorToQColor(Unlit));
    EXPECT_EQ(panel->valueColor(2), ColorToQColor(Amber));

    panel->setBrightness(100);
    host.Settle();
    EXPECT_EQ(host.Screen().copy(area), before);
}
