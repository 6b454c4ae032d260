// Data values with colours of their own: each byte value shows in its own
// colour where it has one, in SpotColor where it has none, and 0 always in
// BackGroundColor, both in a paint and in the spots drawn after a step.

#include <panneau/panelgeometry.h>
#include <panneau/panelrenderer.h>
#include "window_fixture.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Panneau;

namespace {

const TColor Red = RGBToColor(220, 10, 10);
const TColor Dim = RGBToColor(0, 60, 0);
const TColor Amber = RGBToColor(255, 190, 0);
const TColor Spot = RGBToColor(0, 255, 0);
const TColor Back = RGBToColor(0, 30, 0);

// One row of spots of 2 x 2 pixels, one spot per byte, in a shown window.
class ValueColorPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = new SpyPanneau(nullptr);
        panel->setParent(host.Widget());
        panel->SetBounds(4, 4, 16, 16);
        panel->SetColCount(int(bytes.size()));
        panel->SetRowCount(1);
        panel->SetSpotColor(Spot);
        panel->SetBackGroundColor(Back);
        panel->SetData(bytes.data(), int(bytes.size()), 1);
        host.Settle();
    }
    // The pixel each spot shows on the screen.
    std::vector<QRgb> Shown() const
    {
        host.Settle();
        const QImage screen = host.Screen();
        std::vector<QRgb> pixels;
        for (std::size_t c = 0; c < bytes.size(); ++c)
            pixels.push_back(screen.pixel(panel->x() + PanelGeometry::gridLine(int(c), 2) + 1, panel->y() + 1) & 0xFFFFFFu);
        return pixels;
    }
    static QRgb Rgb(TColor color) { return ColorToRgb(color) & 0xFFFFFFu; }

    HostWindow host;
    SpyPanneau* panel {};
    std::vector<std::uint8_t> bytes { 0, 1, 2, 3, 7, 128, 255 };
};

}

TEST_F(ValueColorPanel, EachValueShowsItsOwnColourOrTheSpotColour)
{
    // Without colours of their own every value but 0 shows SpotColor.
    EXPECT_EQ(Shown(), (std::vector<QRgb> { Rgb(Back), Rgb(Spot), Rgb(Spot), Rgb(Spot), Rgb(Spot), Rgb(Spot), Rgb(Spot) }));

    panel->setValueColor(2, Panneau::ColorToQColor(Red));
    panel->setValueColor(7, Panneau::ColorToQColor(Dim));
    panel->setValueColor(255, Panneau::ColorToQColor(Amber));
    panel->setValueColor(0, Panneau::ColorToQColor(Red));  // ignored: 0 is always unlit
    panel->setValueColor(256, Panneau::ColorToQColor(Red));  // ignored: no byte holds it
    const struct
    {
        int value;
        TColor shown;
    } table[] = {
        { 0, Back }, { 1, Spot }, { 2, Red }, { 3, Spot }, { 7, Dim }, { 128, Spot }, { 255, Amber },
    };
    std::vector<QRgb> expected;
    for (const auto& row : table) {
        EXPECT_EQ(panel->valueColor(row.value), ColorToQColor(row.shown)) << "value " << row.value;
        expected.push_back(Rgb(row.shown));
    }
    EXPECT_EQ(Shown(), expected) << "after a paint";

    // The spots drawn after a step show the same colours, moved along.
    const int paints = panel->PaintCount;
    panel->ScrollData(1);
    std::rotate(expected.rbegin(), expected.rbegin() + 1, expected.rend());
    EXPECT_EQ(Shown(), expected) << "after a step right";
    EXPECT_EQ(panel->PaintCount, paints);
}

TEST_F(ValueColorPanel, ClearedValuesFollowTheSpotColourAgain)
{
    panel->setValueColor(1, Panneau::ColorToQColor(Red));
    panel->setValueColor(3, Panneau::ColorToQColor(Dim));
    panel->setValueColor(255, Panneau::ColorToQColor(Amber));
    EXPECT_EQ(Shown(), (std::vector<QRgb> { Rgb(Back), Rgb(Red), Rgb(Spot), Rgb(Dim), Rgb(Spot), Rgb(Spot), Rgb(Amber) }));

    // Each change shows at the next drawing, whatever was drawn before.
    panel->clearValueColor(3);
    EXPECT_EQ(Shown(), (std::vector<QRgb> { Rgb(Back), Rgb(Red), Rgb(Spot), Rgb(Spot), Rgb(Spot), Rgb(Spot), Rgb(Amber) }));
    EXPECT_FALSE(panel->hasValueColor(3));
    panel->SetSpotColor(Dim);
    panel->setValueColor(1, Panneau::ColorToQColor(Amber));
    panel->SetBackGroundColor(Red);
    EXPECT_EQ(Shown(), (std::vector<QRgb> { Rgb(Red), Rgb(Amber), Rgb(Dim), Rgb(Dim), Rgb(Dim), Rgb(Dim), Rgb(Amber) }));

    panel->clearValueColors();
    EXPECT_EQ(Shown(), (std::vector<QRgb> { Rgb(Red), Rgb(Dim), Rgb(Dim), Rgb(Dim), Rgb(Dim), Rgb(Dim), Rgb(Dim) }));
    EXPECT_EQ(panel->valueColor(1), ColorToQColor(Dim));
}

TEST_F(ValueColorPanel, OnlyARealChangeAsksForARepaint)
{
    struct Step
    {
        const char* name;
        void (*apply)(TPanneau&);
        bool repaints;
    };
    const Step steps[] = {
        { "new colour", [](TPanneau& p) { p.setValueColor(5, Panneau::ColorToQColor(Red)); }, true },
        { "same colour again", [](TPanneau& p) { p.setValueColor(5, Panneau::ColorToQColor(Red)); }, false },
        { "other colour", [](TPanneau& p) { p.setValueColor(5, Panneau::ColorToQColor(Dim)); }, true },
        { "the spot colour, now its own", [](TPanneau& p) { p.setValueColor(6, Panneau::ColorToQColor(Spot)); }, true },
        { "value 0", [](TPanneau& p) { p.setValueColor(0, Panneau::ColorToQColor(Red)); }, false },
        { "value -1", [](TPanneau& p) { p.setValueColor(-1, Panneau::ColorToQColor(Red)); }, false },
        { "clearing a value without one", [](TPanneau& p) { p.clearValueColor(9); }, false },
        { "clearing a value with one", [](TPanneau& p) { p.clearValueColor(5); }, true },
        { "clearing all", [](TPanneau& p) { p.clearValueColors(); }, true },
        { "clearing all again", [](TPanneau& p) { p.clearValueColors(); }, false },
    };
    for (const Step& step : steps) {
        panel->Requests.clear();
        step.apply(*panel);
        EXPECT_EQ(!panel->Requests.empty(), step.repaints) << step.name;
    }
}

TEST(ValueColors, SystemColoursResolveWhenDrawn)
{
    // The renderer onto an image: a value in a system colour follows the
    // palette from one drawing to the next, though nothing else changed.
    std::uint8_t bytes[] = { 4 };
    TValueColors own;
    own.Set(4, clBtnFace);
    TPanelView view;
    view.ColCount = 1;
    view.RowCount = 1;
    view.Data = bytes;
    view.DataWidth = 1;
    view.DataHeight = 1;
    view.LastVisibleCol = 0;
    view.LastVisibleRow = 0;
    view.ValueColors = &own;
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas;
    canvas.Bind(&image, QRegion(image.rect()));

    const QPalette saved = QGuiApplication::palette();
    for (const QColor button : { QColor(10, 20, 30), QColor(200, 100, 50) }) {
        QPalette palette = saved;
        palette.setColor(QPalette::Button, button);
        QGuiApplication::setPalette(palette);
        PanelRenderer::DrawSpots(canvas, view);
        EXPECT_EQ(image.pixel(1, 1), button.rgb());
    }
    QGuiApplication::setPalette(saved);
}
