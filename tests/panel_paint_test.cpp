#include <panneau/exceptions.h>
#include "window_fixture.h"

#include <gtest/gtest.h>

using namespace Panneau;

namespace {

using PixelRows = std::vector<std::string>;

// A panel placed at (7, 5) in a shown host window.
class PaintedPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host becomes the Qt parent and deletes the panel, so the fixture keeps a bare
        // pointer.
        panel = new SpyPanneau(nullptr);
        panel->setParent(host.Widget());
        panel->SetBounds(7, 5, 16, 16);
    }
    PixelRows Pixels()
    {
        host.Settle();
        return PixelMap(host.Screen(), panel->geometry(), *panel);
    }
    HostWindow host;
    SpyPanneau* panel {};
};

}

TEST_F(PaintedPanel, DefaultPanelShowsGridAndBackground)
{
    // Five spots of two pixels plus their grid lines give 5 * 3 + 1 = 16 pixels each way.
    const std::string line(16, 'G');
    const std::string cells = "GBBGBBGBBGBBGBBG";
    const PixelRows expected = {
        line, cells, cells, line, cells, cells, line, cells, cells, line, cells, cells, line, cells, cells, line,
    };
    EXPECT_EQ(Pixels(), expected);
}

TEST_F(PaintedPanel, WorkedExamplePixelForPixel)
{
    panel->SetColCount(3);
    panel->SetRowCount(2);
    // Row by row, three bytes each: spots 0 and 2 are lit in the first row, spot 1 in the second.
    std::uint8_t data[] = { 1, 0, 1, 0, 1, 0 };
    panel->SetData(data, 3, 2);
    const PixelRows expected = {
        "GGGGGGGGGG",
        "GSSGBBGSSG",
        "GSSGBBGSSG",
        "GGGGGGGGGG",
        "GBBGSSGBBG",
        "GBBGSSGBBG",
        "GGGGGGGGGG",
    };
    EXPECT_EQ(Pixels(), expected);
}

TEST_F(PaintedPanel, AnyNonZeroByteLightsItsSpot)
{
    panel->SetColCount(4);
    panel->SetRowCount(1);
    panel->SetColWidth(1);
    panel->SetRowHeight(1);
    std::uint8_t data[] = { 2, 0, 255, 1 };
    panel->SetData(data, 4, 1);
    // Single-pixel spots: grid lines on every even pixel.
    const PixelRows expected = { "GGGGGGGGG", "GSGBGSGSG", "GGGGGGGGG" };
    EXPECT_EQ(Pixels(), expected);
}

TEST_F(PaintedPanel, MatrixNarrowerThanThePanelLeavesTheRestUnlit)
{
    panel->SetColCount(3);
    panel->SetRowCount(1);
    std::uint8_t data[] = { 1, 1 };
    panel->SetData(data, 2, 1);
    EXPECT_EQ(Pixels(), (PixelRows { "GGGGGGGGGG", "GSSGSSGBBG", "GSSGSSGBBG", "GGGGGGGGGG" }));
}

TEST_F(PaintedPanel, OffsetsPastTheMatrixShowThoseSpotsUnlit)
{
    panel->SetColCount(3);
    panel->SetRowCount(1);
    std::uint8_t data[] = { 1, 0, 1 };
    panel->SetData(data, 3, 1);
    // Spot column c shows data column c + offset: here -1, 0 and 1, so only the middle spot finds
    // a lit byte.
    panel->SetOffsetX(-1);  // the first spot lies before column 0
    EXPECT_EQ(Pixels()[1], "GBBGSSGBBG");
    panel->SetOffsetX(2);  // only column 2 is inside
    EXPECT_EQ(Pixels()[1], "GSSGBBGBBG");
    // Subtracting this offset from the matrix width would overflow 32 bits; the spots must still
    // come out unlit.
    panel->SetOffsetX(INT32_MIN);
    EXPECT_EQ(Pixels()[1], "GBBGBBGBBG");
}

TEST_F(PaintedPanel, PartialRepaintRedrawsOnlyTheRepaintedArea)
{
    panel->SetColCount(3);
    panel->SetRowCount(2);
    std::uint8_t data[] = { 1, 0, 1, 0, 1, 0 };
    panel->SetData(data, 3, 2);
    const PixelRows before = Pixels();
    // Change every byte behind the panel's back, then repaint only its
    // middle column of spots (x 3 to 6 of the panel). The panel is opaque,
    // which Qt leaves out of its parent's repaints: the request is its own.
    for (std::uint8_t& byte : data)
        byte = byte ? 0 : 1;
    panel->update(QRect(3, 0, 4, 7));
    const PixelRows after = Pixels();
    const PixelRows full = { "GGGGGGGGGG", "GBBGSSGBBG", "GBBGSSGBBG", "GGGGGGGGGG", "GSSGBBGSSG", "GSSGBBGSSG", "GGGGGGGGGG" };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && x < 7;
            EXPECT_EQ(after[y][x], inside ? full[y][x] : before[y][x]) << x << "," << y;
        }
}

TEST_F(PaintedPanel, SpotsDrawnOutsideAPaintNeverTouchTheGrid)
{
    panel->SetColCount(3);
    panel->SetRowCount(2);
    std::uint8_t data[] = { 0, 0, 0, 0, 0, 0 };
    panel->SetData(data, 3, 2);
    // Lets the first paint finish, so that it is not counted below.
    Pixels();
    const int paints = panel->PaintCount;
    panel->Requests.clear();
    for (std::uint8_t& byte : data)
        byte = 9;
    panel->ScrollData(4);  // no rotation: only the spots are drawn again
    const PixelRows expected = { "GGGGGGGGGG", "GSSGSSGSSG", "GSSGSSGSSG", "GGGGGGGGGG", "GSSGSSGSSG", "GSSGSSGSSG", "GGGGGGGGGG" };
    EXPECT_EQ(Pixels(), expected);
    EXPECT_EQ(panel->PaintCount, paints);
    EXPECT_TRUE(panel->Requests.empty());
}

TEST(PanelWithoutWindow, DrawingOutsideAPaintRaisesAndDrawsNothing)
{
    TPanneau panel(nullptr);
    panel.SetName("Orphan");
    std::uint8_t data[] = { 1, 2, 3, 4 };
    panel.SetData(data, 2, 2);
    EXPECT_THROW(panel.ScrollData(4), EInvalidOperation);
    try {
        panel.ScrollData(4);
    } catch (const EInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "Control 'Orphan' has no parent window");
    }
    EXPECT_EQ(data[0] + data[1] + data[2] + data[3], 10);
}

// A step repaints the spots alone only where nothing else in the panel
// waits to be painted: a change just before it shows with the step.
TEST_F(PaintedPanel, AStepShowsAChangeMadeJustBeforeIt)
{
    panel->SetColCount(3);
    panel->SetRowCount(1);
    std::uint8_t data[] = { 1, 0, 0 };
    panel->SetData(data, 3, 1);
    Pixels();
    panel->SetGridColor(RGBToColor(200, 0, 0));
    panel->ScrollData(1);
    // Read at once, before the event loop runs: what the step put there.
    const PixelRows expected = { "GGGGGGGGGG", "GBBGSSGBBG", "GBBGSSGBBG", "GGGGGGGGGG" };
    EXPECT_EQ(PixelMap(host.Screen(), panel->geometry(), *panel), expected);
}
