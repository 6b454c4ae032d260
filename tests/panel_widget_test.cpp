/*
 * Drives the real widget and checks what its host side adds to the shared panel rules: its size,
 * its repaint requests, its signals and its event handlers. Tests of properties and sizes use a
 * panel without a parent, while those that need painting or a layout put it in a HostWindow.
 * Repaints, snapping and layout happen in the event loop, so these tests call Settle before they
 * read the results. The repaint tests also clear the recorded requests first, so that only the
 * change under test is compared.
 */
#include "window_fixture.h"

#include <panneau/dispatch.h>
#include <panneau/exceptions.h>
#include <panneau/panelgeometry.h>

#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace Panneau;

namespace {

// Lets one comparison check both directions and print both when it fails.
QSize SizeOf(const TPanneau& panel) { return QSize(panel.Width(), panel.Height()); }

}

TEST(PanelWidget, NewPanelHasItsDefaults)
{
    TPanneau panel(nullptr);
    EXPECT_EQ(panel.ColCount(), 5);
    EXPECT_EQ(panel.RowCount(), 5);
    EXPECT_EQ(panel.ColWidth(), 2);
    EXPECT_EQ(panel.RowHeight(), 2);
    EXPECT_EQ(panel.OffsetX(), 0);
    EXPECT_EQ(panel.OffsetY(), 0);
    EXPECT_EQ(panel.BackGroundColor(), clGreen);
    EXPECT_EQ(panel.GridColor(), clBlack);
    EXPECT_EQ(panel.SpotColor(), clLime);
    EXPECT_EQ(panel.Data(), nullptr);
    EXPECT_EQ(SizeOf(panel), QSize(16, 16));
    EXPECT_EQ(panel.DragCursor(), crDrag);
    EXPECT_EQ(panel.DragMode(), dmManual);
}

// The stored width and height come first and do not last: each count or spot size set afterwards
// works out its own direction again from the values known so far. ColCount 58 with the default
// 2-pixel spots shrinks 291 to 58 * 3 + 1 = 175, and ColWidth 4 brings it back to 58 * 5 + 1 =
// 291. The order of the steps is therefore part of what is tested.
TEST(PanelWidget, StoredValuesAppliedByNameInOrderPassThroughTheListedSizes)
{
    TPanneau panel(nullptr);
    struct Step { const char* property; int value; QSize sizeAfter; };
    const Step steps[] = {
        { "Left", 11, { 16, 16 } },
        { "Top", 9, { 16, 16 } },
        { "Width", 291, { 291, 16 } },
        { "Height", 36, { 291, 36 } },
        { "ColCount", 58, { 175, 36 } },
        { "RowCount", 7, { 175, 22 } },
        { "ColWidth", 4, { 291, 22 } },
        { "RowHeight", 4, { 291, 36 } },
    };
    for (const Step& step : steps) {
        // setProperty returns false for a name the class does not declare, so a renamed property
        // stops the test here.
        ASSERT_TRUE(panel.setProperty(step.property, step.value)) << step.property;
        EXPECT_EQ(SizeOf(panel), step.sizeAfter) << "after " << step.property;
    }
    EXPECT_EQ(panel.geometry(), QRect(11, 9, 291, 36));
    // No matrix is bound, so no column or row is visible.
    EXPECT_EQ(panel.LastVisibleCol(), -1);
    EXPECT_EQ(panel.LastVisibleRow(), -1);
}

// Starts each test with 58 x 7 spots of 4 x 4 pixels, which makes 291 x 36.
class FormPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.SetColCount(58);
        panel.SetRowCount(7);
        panel.SetColWidth(4);
        panel.SetRowHeight(4);
    }
    TPanneau panel { nullptr };
    std::uint8_t banner[204 * 7] {};
};

TEST_F(FormPanel, SpotSizeChangesResizeOneDirectionOnly)
{
    // 58 * (2 + 1) + 1 = 175, with the height left at 36; rows of 3 pixels then give 7 * (3 + 1) +
    // 1 = 29 with the width left at 175.
    panel.SetColWidth(2);
    EXPECT_EQ(SizeOf(panel), QSize(175, 36));
    panel.SetRowHeight(3);
    EXPECT_EQ(SizeOf(panel), QSize(175, 29));
}

// A panel with default values in a window, its first requests already dealt with. Its 16 x 16 is
// the grid size of 5 x 5 spots of 2 pixels, so snapping has nothing to change.
class RepaintRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = new SpyPanneau(nullptr);
        // From here on the parent widget owns the panel and deletes it, so the fixture does not.
        panel->setParent(host.Widget());
        panel->SetBounds(11, 9, 16, 16);
        host.Settle();
        // Placing and first showing the panel may ask for repaints of their own; they must not
        // count towards a test.
        panel->Requests.clear();
    }
    HostWindow host;
    SpyPanneau* panel {};
};

TEST_F(RepaintRequests, EqualOrIgnoredValuesRequestNone)
{
    panel->SetColCount(5);
    panel->SetRowCount(5);
    panel->SetColWidth(2);
    panel->SetRowHeight(2);
    panel->SetOffsetX(0);
    panel->SetOffsetY(0);
    panel->SetBackGroundColor(clGreen);
    panel->SetGridColor(clBlack);
    panel->SetSpotColor(clLime);
    // 0 and -3 are refused as sizes, and the width below is the present one: none of the three
    // changes a pixel.
    panel->SetColCount(0);
    panel->SetRowHeight(-3);
    panel->SetWidth(16);
    EXPECT_TRUE(panel->Requests.empty());
}

TEST_F(RepaintRequests, EachKindOfChangeRequestsWhatItShould)
{
    // Taken once for all cases, in the parent's coordinates. This holds only because the one case
    // that resizes the panel comes last.
    const QRect before = panel->geometry();
    struct Case { const char* what; std::function<void()> change; std::vector<QRect> expected; };
    // The cases run in order on one panel and build on each other: the same binding again needs
    // the binding before it. In the last one, 6 columns take 6 * 3 + 1 = 19 pixels.
    const std::vector<Case> cases = {
        { "colour", [&] { panel->SetSpotColor(clRed); }, { before } },
        { "offset", [&] { panel->SetOffsetY(3); }, { before } },
        { "binding", [&] { panel->SetData(nullptr, 1, 1); }, { before } },
        { "same binding again", [&] { panel->SetData(nullptr, 1, 1); }, { before } },
        // The count setter leaves the repaint to the size change: old rectangle, then new.
        { "count", [&] { panel->SetColCount(6); }, { before, QRect(11, 9, 19, 16) } },
    };
    for (const Case& c : cases) {
        panel->Requests.clear();
        c.change();
        EXPECT_EQ(panel->Requests, c.expected) << c.what;
    }
}

TEST_F(RepaintRequests, CountChangeOntoThePresentSizeRequestsNone)
{
    // 19 is already the width for 6 columns, so the count setter causes no resize and hence no
    // repaint. The event loop must not run in between: a paint would snap 19 / 3 to 6 columns by
    // itself, and the setter would then be given an equal value.
    panel->SetWidth(19);
    panel->Requests.clear();
    panel->SetColCount(6);
    EXPECT_EQ(panel->ColCount(), 6);
    EXPECT_TRUE(panel->Requests.empty());
}

TEST_F(RepaintRequests, RequestsAreDeferredToTheEventLoop)
{
    const int paints = panel->PaintCount;
    panel->SetSpotColor(clRed);
    EXPECT_EQ(panel->PaintCount, paints);
    host.Settle();
    // Asks for at least one more paint, not an exact number, since the window system may cause
    // others.
    EXPECT_GT(panel->PaintCount, paints);
}

TEST(PanelSnapping, SizeSetFromOutsideReturnsToTheGridAtTheNextPaint)
{
    struct Case { int width; int colCount; int widthAfter; };
    // The rule's cases are the core's; here, that the widget applies it.
    const Case cases[] = { { 300, 60, 301 }, { 294, 58, 291 } };
    for (const Case& c : cases) {
        HostWindow host;
        auto* panel = new TPanneau(nullptr);
        panel->setParent(host.Widget());
        panel->SetColCount(58);
        panel->SetRowCount(7);
        panel->SetColWidth(4);
        panel->SetRowHeight(4);
        host.Settle();
        // The snapping resizes and announces, which has no place inside a
        // paint: it comes just before the paint.
        int announcedInPaint = 0;
        // Qt sets this attribute on a widget while its paint event runs, so the sum counts the
        // announcements made during a paint.
        QObject::connect(panel, &TPanneau::colCountChanged, panel,
            [&] { announcedInPaint += panel->testAttribute(Qt::WA_WState_InPaintEvent); });
        panel->SetWidth(c.width);
        // Width 300 gives height 45, which snaps to 9 rows and 46 pixels; width 294 gives 44,
        // which snaps to 8 rows and 41.
        panel->SetHeight(c.width / 8 + 8);  // rows snap the same way
        host.Settle();
        EXPECT_EQ(announcedInPaint, 0) << c.width;
        EXPECT_EQ(panel->ColCount(), c.colCount) << c.width;
        EXPECT_EQ(panel->Width(), c.widthAfter) << c.width;
        EXPECT_EQ(panel->Height(), PanelGeometry::extent(panel->RowCount(), 4)) << c.width;
    }
}

// The panel stands at 20,10 in its parent, yet the handlers must report 4,6, the position within
// the panel. The log also fixes the order: the click comes between down and up.
TEST(PanelEvents, MouseEventsReachTheHandlersInPanelCoordinates)
{
    HostWindow host;
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetBounds(20, 10, 16, 16);
    host.Settle();
    std::vector<std::string> log;
    panel->OnMouseDown = [&](TComponent* sender, TMouseButton button, TShiftState shift, int x, int y) {
        EXPECT_EQ(sender, panel);
        log.push_back("down " + std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    panel->OnMouseUp = [&](TComponent*, TMouseButton, TShiftState, int x, int y) {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    panel->OnClick = [&](TComponent*) { log.push_back("click"); };
    QTest::mouseClick(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(4, 6));
    // The shift state carries the pressed button along with the modifier key, so both flags are
    // expected in it.
    const std::vector<std::string> expected = {
        "down 0 " + std::to_string(ssShift | ssLeft) + " 4,6", "click", "up 4,6",
    };
    EXPECT_EQ(log, expected);
}

TEST(PanelEvents, ErrorsInHandlersReachTheExceptionHandler)
{
    TPanneau panel(nullptr);
    std::string reported;
    // The handler captures a local string by reference, so the previous one has to be put back
    // before the test returns.
    TExceptionHandler previous = SetExceptionHandler([&](const std::exception& e) { reported = e.what(); });
    // The exception has to be caught before it leaves the panel's event handling, as Qt does not
    // support exceptions passing through its event delivery.
    panel.OnClick = [](TComponent*) { throw Exception("handler failed"); };
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(2, 2));
    SetExceptionHandler(previous);
    EXPECT_EQ(reported, "handler failed");
}

TEST(PanelInLayout, LayoutGivesThePanelItsGridSizeAndFollowsChanges)
{
    HostWindow host;
    auto* layout = new QVBoxLayout(host.Widget());
    auto* panel = new TPanneau;
    panel->SetColCount(20);
    panel->SetRowCount(7);
    // Gives the panel its parent, the layout's widget, which then owns it.
    layout->addWidget(panel);
    host.Settle();
    // 20 * 3 + 1 = 61 by 7 * 3 + 1 = 22; columns of 4 pixels then need 20 * 5 + 1 = 101.
    EXPECT_EQ(SizeOf(*panel), QSize(61, 22));
    panel->SetColWidth(4);
    host.Settle();
    EXPECT_EQ(SizeOf(*panel), QSize(101, 22));
    // Had the layout stretched the panel, snapping would have turned the extra width into more
    // columns.
    EXPECT_EQ(panel->ColCount(), 20);
}
