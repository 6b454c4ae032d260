#include "window_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Panneau;

namespace {

// A panel of 6 x 3 spots of 4 x 4 pixels in a shown window, bound to a
// matrix of 5 columns (so its last spot column shows no byte) and 3 rows.
class SpotPanel : public ::testing::Test
{
protected:
    SpotPanel()
    {
        for (int i = 0; i < 15; ++i)
            bytes[std::size_t(i)] = std::uint8_t(10 + i);
        panel->SetColCount(6);
        panel->SetRowCount(3);
        panel->SetColWidth(4);
        panel->SetRowHeight(4);
        panel->SetData(bytes.data(), 5, 3);
        panel->SetParent(window.Widget());
        panel->OnClick = [this](TComponent*) { ++clicks; };
        panel->OnMouseDown = [this](TComponent*, TMouseButton, TShiftState, int, int) { ++downs; };
        panel->OnMouseUp = [this](TComponent*, TMouseButton, TShiftState, int, int) { ++ups; };
        window.Settle();
    }
    ~SpotPanel() override { panel->SetData(nullptr, 0, 0); }

    HostWindow window;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(15);
    TPanneau* panel { new TPanneau(nullptr) };
    int clicks { 0 };
    int downs { 0 };
    int ups { 0 };
};

TEST_F(SpotPanel, ClickOnASpotSignalsItAndTheByteItShows)
{
    struct Case
    {
        const char* name;
        QPoint pixel;
        Qt::MouseButton button;
        // Column, row and value signalled; none when no signal is due.
        std::optional<std::vector<int>> signalled;
    };
    const Case cases[] = {
        { "first spot", { 1, 1 }, Qt::LeftButton, std::vector<int> { 0, 0, 10 } },
        { "spot in the middle", { 12, 7 }, Qt::LeftButton, std::vector<int> { 2, 1, 17 } },
        { "last spot with a byte", { 24, 14 }, Qt::LeftButton, std::vector<int> { 4, 2, 24 } },
        { "spot beyond the matrix", { 27, 14 }, Qt::LeftButton, std::vector<int> { 5, 2, -1 } },
        { "grid line", { 5, 7 }, Qt::LeftButton, std::nullopt },
        { "outer grid line", { 0, 0 }, Qt::LeftButton, std::nullopt },
        { "right button on a spot", { 1, 1 }, Qt::RightButton, std::nullopt },
    };
    for (const Case& c : cases) {
        QSignalSpy spy(panel, &TPanneau::spotClicked);
        const int clicksBefore = clicks, downsBefore = downs, upsBefore = ups;
        QTest::mouseClick(panel, c.button, Qt::NoModifier, c.pixel);
        if (c.signalled) {
            ASSERT_EQ(spy.count(), 1) << c.name;
            EXPECT_EQ((std::vector<int> { spy[0][0].toInt(), spy[0][1].toInt(), spy[0][2].toInt() }), *c.signalled) << c.name;
        } else {
            EXPECT_EQ(spy.count(), 0) << c.name;
        }
        // The control's own mouse events still fire.
        EXPECT_EQ(downs - downsBefore, 1) << c.name;
        EXPECT_EQ(ups - upsBefore, 1) << c.name;
        EXPECT_EQ(clicks - clicksBefore, c.button == Qt::LeftButton ? 1 : 0) << c.name;
    }
}

TEST_F(SpotPanel, SpotValueFollowsTheOffsets)
{
    EXPECT_EQ(panel->spotAt(QPoint(6, 6)), QPoint(1, 1));
    EXPECT_EQ(panel->spotAt(QPoint(10, 6)), std::nullopt);
    panel->SetOffsetX(1);
    panel->SetOffsetY(-1);
    // Spot (0, 1) shows data (row 0, column 1); row 0 of the panel lies
    // above the matrix, and column 4 past its end.
    EXPECT_EQ(panel->spotValue(0, 1), 11);
    EXPECT_EQ(panel->spotValue(3, 2), 19);
    EXPECT_EQ(panel->spotValue(0, 0), -1);
    EXPECT_EQ(panel->spotValue(4, 1), -1);
    EXPECT_EQ(panel->spotValue(-1, 1), -1);
    panel->SetData(nullptr, 5, 3);
    EXPECT_EQ(panel->spotValue(0, 1), -1);
}

}
