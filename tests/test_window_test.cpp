// The test window as the program builds it from its stored description,
// driven with Qt's test functions.

#include <panneau/application.h>
#include <panneau/dispatch.h>
#include <panneau/heap.h>
#include "testform.h"
#include "modal_helper.h"
#include "window_fixture.h"

#include <QColorDialog>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace Panneau;

namespace {

using Matrix = std::vector<std::uint8_t>;

// Opens a new window for each test and collects in `errors` the messages passed to the exception
// handler. A test that destroys the window itself must set `form` to null, or TearDown destroys it
// a second time.
class TestWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before Open, so that errors raised while the window is being built are
        // collected too.
        previousHandler = SetExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        Open();
    }
    void TearDown() override
    {
        // The window goes first: the handler refers to this fixture, and errors raised during
        // destruction still reach `errors`.
        if (form)
            form->Destroy();
        SetExceptionHandler(previousHandler);
    }

    // A failed ASSERT leaves just this method, but GoogleTest then skips the test body if SetUp
    // made the call; TearDown still runs.
    void Open()
    {
        form = new TfrmTest(nullptr);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    // Stops the ticks so that a test steps the banner itself.
    void Hold() { form->Timer->SetEnabled(false); }

    // Returns a copy, so that a later step cannot change a matrix kept for comparison. The bytes
    // lie row by row: spot (col, row) is at row * DataWidth + col.
    Matrix Banner() const
    {
        const TPanneau* panel = form->Panneau;
        return Matrix(panel->Data(), panel->Data() + panel->DataWidth() * panel->DataHeight());
    }

    // What the screen shows in the panel's spot (col, row): 1 lit, 0 not.
    int ShownSpot(const QImage& screen, int col, int row) const
    {
        const TPanneau* panel = form->Panneau;
        // Each spot takes its own size plus one pixel of grid, after a first grid line. With spots
        // 4 pixels wide, column 1 starts at 1 * (4 + 1) + 1 = 6 pixels from the panel's left edge.
        const QPoint at = panel->geometry().topLeft()
            + QPoint(col * (panel->ColWidth() + 1) + 1, row * (panel->RowHeight() + 1) + 1);
        return screen.pixel(at) == ColorToRgb(panel->SpotColor()) ? 1 : 0;
    }

    TExceptionHandler previousHandler;
    QStringList errors;
    TfrmTest* form { nullptr };
};

TEST_F(TestWindow, StartsAsStored)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Test of TPanneau"));
    EXPECT_EQ(form->size(), QSize(313, 137));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window cannot be resized";
    EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->palette().color(QPalette::Window).rgb(), ColorToRgb(clBtnFace));
    EXPECT_EQ(form->font().pixelSize(), 11);

    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("50"));
    EXPECT_EQ(form->Label7->Caption(), QStringLiteral("4"));
    EXPECT_EQ(form->Label9->Caption(), QStringLiteral("4"));
    EXPECT_EQ(form->Label1->geometry(), QRect(224, 56, 65, 13));
    EXPECT_EQ(form->Label6->Left(), 160) << "a label that sizes itself keeps its place";
    // Computed from the font in use, since the width of a self-sizing label differs from one font
    // to another.
    EXPECT_EQ(form->Label6->Width(), form->Label6->fontMetrics().horizontalAdvance(QStringLiteral("W")));
    EXPECT_EQ(form->Timer->Interval(), 50);
    EXPECT_TRUE(form->Timer->IsArmed());

    // The size follows from 4 x 4 spots with grid lines between and around them: 58 * 5 + 1 = 291
    // and 7 * 5 + 1 = 36.
    EXPECT_EQ(form->Panneau->geometry(), QRect(11, 9, 291, 36));
    EXPECT_EQ(form->Panneau->ColCount(), 58);
    EXPECT_EQ(form->Panneau->RowCount(), 7);
    // The matrix is wider than the panel: 58 of its 204 columns show at a time, while all 7 rows
    // do.
    EXPECT_EQ(form->Panneau->DataWidth(), 204);
    EXPECT_EQ(form->Panneau->DataHeight(), 7);
    // Compares pointers: the panel shows the form's own matrix and not a copy, so steps made on
    // either side are seen by both.
    EXPECT_EQ(form->Panneau->Data(), form->Banner());

    // The swatches stand for the background, the grid and the spots, in this order, and must start
    // with the colours the panel has.
    const std::vector<std::pair<TPanel*, TColor>> swatches { { form->Panel3, clGreen }, { form->Panel1, clBlack }, { form->Panel2, clLime } };
    for (const auto& [swatch, color] : swatches)
        EXPECT_EQ(swatch->Color(), color) << swatch->Name().toStdString();
    EXPECT_EQ(form->Panneau->BackGroundColor(), clGreen);
    EXPECT_EQ(form->Panneau->GridColor(), clBlack);
    EXPECT_EQ(form->Panneau->SpotColor(), clLime);

    EXPECT_TRUE(form->SpeedButton1->Down());
    EXPECT_FALSE(form->SpeedButton2->Down() || form->SpeedButton3->Down() || form->SpeedButton4->Down());
    EXPECT_EQ(form->CurrentDirection(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

// Window managers that offer minimise and maximise buttons although the
// window asks for none: the window comes straight back, where it was and
// as large as it was, and the banner keeps running.
TEST_F(TestWindow, ComesBackAtOnceFromStatesItHasNoButtonFor)
{
    const std::pair<Qt::WindowState, const char*> states[] {
        { Qt::WindowMinimized, "minimised" },
        { Qt::WindowMaximized, "maximised" },
        { Qt::WindowFullScreen, "full screen" },
    };
    for (const auto& [state, name] : states) {
        SCOPED_TRACE(name);
        const QRect geometry = form->geometry();
        form->setWindowState(state);
        // The window system may answer later, so the state and the geometry are polled for up to
        // two seconds each instead of being read once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->windowState() == Qt::WindowNoState; }, 2000));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->geometry() == geometry; }, 2000)) << "at " << form->geometry().x() << ", " << form->geometry().y()
            << ", " << form->width() << " x " << form->height();
        // Taken after the window is back, so that a step made before or during the change of state
        // does not count as movement.
        const Matrix before = Banner();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Banner() != before; }, 2000)) << "the banner stands still";
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TestWindow, ShowsTheStartOfTheBanner)
{
    Hold();
    // Lets paints still pending from before Hold finish, so that the grabbed picture matches the
    // matrix.
    QTest::qWait(60);
    const Matrix banner = Banner();
    const QImage screen = form->grab().toImage();
    int lit = 0;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 58; ++col) {
            ASSERT_EQ(ShownSpot(screen, col, row), banner[std::size_t(row * 204 + col)] ? 1 : 0) << col << "," << row;
            lit += banner[std::size_t(row * 204 + col)];
        }
    // Without a lit spot in the visible part, a blank panel would pass the comparison above.
    EXPECT_GT(lit, 0);
}

TEST_F(TestWindow, KeyboardFocusGoesRoundTheThreeBarsStartingWithSpeed)
{
    // Qt reports a focus widget just for the active window, so the window is activated before the
    // focus is read.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The first bar stands at the end again to check that the third Tab wraps round.
    const std::vector<QWidget*> order { form->ScrollBar1->Bar(), form->ScrollBar2->Bar(), form->ScrollBar3->Bar(), form->ScrollBar1->Bar() };
    EXPECT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after " << i << " tabs";
    }
}

TEST_F(TestWindow, SpeedBarSetsReadOutAndIntervalAtBothEnds)
{
    QScrollBar* speed = form->ScrollBar1->Bar();
    QTest::keyClick(speed, Qt::Key_Home);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("1"));
    EXPECT_EQ(form->Timer->Interval(), 1);
    EXPECT_TRUE(form->Timer->IsArmed());
    QTest::keyClick(speed, Qt::Key_End);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("1000"));
    EXPECT_EQ(form->Timer->Interval(), 1000);
    // At 1 ms the old countdown would have next to nothing left, so a value above 900 shows that
    // the full 1000 ms started afresh.
    EXPECT_GT(form->Timer->RemainingTime(), 900) << "a new interval re-arms the timer";
    // After End the thumb is at the right, so a click at a third of the width falls on the groove
    // to its left and lowers the position from 1000 to 999.
    QTest::mouseClick(speed, Qt::LeftButton, {}, QPoint(speed->width() / 3, speed->height() / 2));
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("999")) << "a click beside the thumb moves it by 1";
}

// A bar position and the panel size it leads to. The position is the spot size in pixels: for 2,
// the width is 58 * (2 + 1) + 1 = 175 and the height 7 * (2 + 1) + 1 = 22.
struct SizeCase {
    int position;
    int width;
    int height;
};

class SpotSizeBars : public TestWindow, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(SpotSizeBars, ResizeThePanelInPlaceAndShowTheirOwnReadOut)
{
    const SizeCase& c = GetParam();
    // The bars move one after the other, so that the first group of checks sees the new width with
    // the height still at its stored 36.
    form->ScrollBar2->SetPosition(c.position);
    EXPECT_EQ(form->Label7->Caption(), QString::number(c.position));
    EXPECT_EQ(form->Label9->Caption(), QStringLiteral("4")) << "the width bar leaves the height read-out alone";
    EXPECT_EQ(form->Panneau->geometry(), QRect(11, 9, c.width, 36));

    form->ScrollBar3->SetPosition(c.position);
    EXPECT_EQ(form->Label9->Caption(), QString::number(c.position));
    EXPECT_EQ(form->Label7->Caption(), QString::number(c.position));
    EXPECT_EQ(form->Panneau->geometry(), QRect(11, 9, c.width, c.height));
}

// The position goes into the test name, as in At2, so two cases must not share one.
INSTANTIATE_TEST_SUITE_P(Positions, SpotSizeBars, ::testing::Values(SizeCase { 2, 175, 22 }, SizeCase { 3, 233, 29 }, SizeCase { 4, 291, 36 }),
                         [](const auto& info) { return "At" + std::to_string(info.param.position); });

TEST_F(TestWindow, UncoveredAreaShowsTheFormsBackground)
{
    form->ScrollBar2->SetPosition(2);
    form->ScrollBar3->SetPosition(2);
    QTest::qWait(60);
    const QImage screen = form->grab().toImage();
    // The shrunken panel covers x 11 to 185 and y 9 to 30. The point (211, 39) lay inside the
    // stored 291 x 36 panel and is now outside; (111, 19) is still inside.
    EXPECT_EQ(screen.pixel(11 + 200, 9 + 30), ColorToRgb(clBtnFace));
    EXPECT_NE(screen.pixel(11 + 100, 9 + 10), ColorToRgb(clBtnFace));
}

// Which rotation each button asks for, checked on the matrix it leaves.
struct DirectionCase {
    const char* name;
    // A pointer to member, because the cases are set up before a window exists; the test applies
    // it to its own form.
    TSpeedButton* TfrmTest::*button;
    int code;
    int period; // steps that bring the matrix back
};

class DirectionButtons : public TestWindow, public ::testing::WithParamInterface<DirectionCase>
{
};

TEST_P(DirectionButtons, ContinueFromWhereTheBannerStands)
{
    const DirectionCase& c = GetParam();
    Hold();
    // Five steps away from the start, so that a button that reset the banner would be noticed.
    for (int i = 0; i < 5; ++i)
        form->TimerTimer(form->Timer);
    const Matrix midRun = Banner();

    TSpeedButton* button = form->*c.button;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(form->CurrentDirection(), c.code);
    EXPECT_TRUE(button->Down());
    // The four buttons act as one group: pressing one must release the one that was down before.
    int down = 0;
    for (TSpeedButton* b : { form->SpeedButton1, form->SpeedButton2, form->SpeedButton3, form->SpeedButton4 })
        down += b->Down();
    EXPECT_EQ(down, 1);

    form->TimerTimer(form->Timer);
    EXPECT_NE(Banner(), midRun);
    // Starts at 1 because one step is already done above, which makes exactly `period` steps in
    // all.
    for (int i = 1; i < c.period; ++i)
        form->TimerTimer(form->Timer);
    EXPECT_EQ(Banner(), midRun) << c.period << " steps bring it back";
}

// The period is the length of the side being rotated: 204 columns or 7 rows. The direction codes
// do not follow the button numbers; SpeedButton4, for instance, gives 1.
INSTANTIATE_TEST_SUITE_P(Buttons, DirectionButtons, ::testing::Values(
    DirectionCase { "Left", &TfrmTest::SpeedButton1, 0, 204 },
    DirectionCase { "Right", &TfrmTest::SpeedButton4, 1, 204 },
    DirectionCase { "Up", &TfrmTest::SpeedButton2, 2, 7 },
    DirectionCase { "Down", &TfrmTest::SpeedButton3, 3, 7 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestWindow, RightAfterLeftMovesTheSameTextBack)
{
    Hold();
    const Matrix start = Banner();
    for (int i = 0; i < 5; ++i)
        form->TimerTimer(form->Timer);
    // The click changes the direction but must leave the matrix alone, or five steps right would
    // not undo five steps left.
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        form->TimerTimer(form->Timer);
    EXPECT_EQ(Banner(), start);
}

TEST_F(TestWindow, ClickingTheButtonAlreadyDownRunsItsHandlerAgain)
{
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    int clicks = 0;
    const TNotifyEvent bound = form->SpeedButton4->OnClick;
    // Counts the click and then calls the handler bound before, so that the form still reacts as
    // usual.
    form->SpeedButton4->OnClick = [&](TComponent* sender) { ++clicks; bound(sender); };
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form->SpeedButton4->Down());
    EXPECT_EQ(form->CurrentDirection(), 1);
}

TEST_F(TestWindow, TheTimerDrivesTheBannerLeft)
{
    // No events run between this copy and the new handler, so the first tick that the handler sees
    // starts from `start`.
    const Matrix start = Banner();
    Matrix oneLeft = start;
    // The first byte of each row moves to its end and the others move one place left, wrapping
    // within the row.
    for (int row = 0; row < 7; ++row)
        std::rotate(oneLeft.begin() + row * 204, oneLeft.begin() + row * 204 + 1, oneLeft.begin() + row * 204 + 204);
    bool sawOneStep = false;
    // The capture `bound` is evaluated before the assignment, so it holds the form's own handler
    // and not this lambda.
    form->Timer->OnTimer = [&, bound = form->Timer->OnTimer](TComponent* sender) {
        bound(sender);
        if (!sawOneStep)
            sawOneStep = Banner() == oneLeft;
        // Stops after one tick. Further ticks would move the banner on, and the handler refers to
        // locals that end with the test.
        form->Timer->SetEnabled(false);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawOneStep; }, 3000));
}

// Answers the colour dialog that a double-click on `swatch` opens.
struct DialogAnswer {
    QColor pick;
    bool ok;
};

class ColourSwatches : public TestWindow
{
protected:
    // Returns the colour the dialog opened on. The answer must be registered before the
    // double-click, because the click does not return until the dialog is closed. If the modal
    // window is no colour dialog, the result stays an invalid colour.
    QColor DoubleClick(TPanel* swatch, DialogAnswer answer)
    {
        QColor openedOn;
        WhenModalOpens([&, answer](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            openedOn = dialog->currentColor();
            dialog->setCurrentColor(answer.pick);
            answer.ok ? dialog->accept() : dialog->reject();
        });
        QTest::mouseDClick(swatch, Qt::LeftButton);
        return openedOn;
    }
};

TEST_F(ColourSwatches, FirstOpeningIsBlackThenTheLastConfirmedColourFromEverySwatch)
{
    const TColor red = RGBToColor(200, 30, 40);
    EXPECT_EQ(DoubleClick(form->Panel3, { QColor(200, 30, 40), true }), QColor(Qt::black));
    EXPECT_EQ(form->Panel3->Color(), red);
    EXPECT_EQ(form->Panneau->BackGroundColor(), red);

    // Panel1 is black, yet the dialog opens on the red confirmed for Panel3: the swatches share
    // one dialog, which keeps its last confirmed colour.
    EXPECT_EQ(DoubleClick(form->Panel1, { QColor(200, 30, 40), false }), QColor(200, 30, 40));
    EXPECT_EQ(DoubleClick(form->Panel2, { QColor(1, 2, 3), false }), QColor(200, 30, 40));
    EXPECT_EQ(form->Panel1->Color(), clBlack) << "Cancel changes nothing";
    EXPECT_EQ(form->Panel2->Color(), clLime);
    EXPECT_EQ(form->Panneau->GridColor(), clBlack);
    EXPECT_EQ(form->Panneau->SpotColor(), clLime);
    EXPECT_EQ(form->ColorDialog1->Color(), red);

    // Still opens on red, so the cancelled pick (1, 2, 3) was not remembered.
    EXPECT_EQ(DoubleClick(form->Panel2, { QColor(0, 0, 255), true }), QColor(200, 30, 40));
    EXPECT_EQ(form->Panel2->Color(), clBlue);
    EXPECT_EQ(form->Panneau->SpotColor(), clBlue);
    EXPECT_EQ(form->Panneau->BackGroundColor(), red) << "each swatch sets its own colour only";
}

TEST_F(ColourSwatches, TheBannerKeepsMovingWhileTheDialogIsOpen)
{
    Matrix whenOpened;
    Matrix beforeClosing;
    WhenModalOpens([&](QWidget* modal) {
        whenOpened = Banner();
        // Runs the event loop inside the dialog's own. At 50 ms a tick this gives about six steps,
        // far from the 204 that would bring the same matrix back.
        QTest::qWait(300);
        beforeClosing = Banner();
        qobject_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseDClick(form->Panel3, Qt::LeftButton);
    ASSERT_FALSE(whenOpened.empty());
    EXPECT_NE(whenOpened, beforeClosing);
}

TEST_F(TestWindow, WithoutMemoryForTheBannerTheWindowOpensWithBackgroundAndGridOnly)
{
    form->Destroy();
    form = nullptr;
    errors.clear();
    {
        // Covers just the building of the window; allocations work again once the block ends.
        HeapFailureInjection noMemory(0);
        Open();
    }
    EXPECT_EQ(errors, QStringList { QStringLiteral("Out of memory") });
    EXPECT_EQ(form->Banner(), nullptr);
    EXPECT_EQ(form->Panneau->Data(), nullptr);
    EXPECT_TRUE(form->isVisible());
    QTest::qWait(120); // ticks change nothing
    const QImage screen = form->grab().toImage();
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 58; ++col)
            ASSERT_EQ(ShownSpot(screen, col, row), 0);
    // The panel's top left corner, which belongs to the first grid line.
    EXPECT_EQ(screen.pixel(11, 9), ColorToRgb(clBlack)) << "the grid is drawn";
    // Still the single error from opening: the ticks since then have reported nothing.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(TestWindow, DestroyRunsFormDestroyFirst)
{
    bool matrixReleasedWhilePanelAlive = false;
    const TNotifyEvent bound = form->OnDestroy;
    // Looks at the form right after its own handler has run: the matrix must be gone while the
    // panel still exists and can be found by name.
    form->OnDestroy = [&](TComponent* sender) {
        bound(sender);
        matrixReleasedWhilePanelAlive = form->Banner() == nullptr && form->Panneau != nullptr && form->FindComponent("Panneau");
    };
    form->Destroy();
    form = nullptr;
    EXPECT_TRUE(matrixReleasedWhilePanelAlive);
}

}

// Every window of the program shows the icon picture stored with it.
TEST(ProgramIcon, IsTheStoredPicture)
{
    TApplication application;
    const QImage icon = QApplication::windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    const struct
    {
        // Colours are written as 0xRRGGBB; the comparison masks out the alpha byte that
        // QImage::pixel puts on top.
        QPoint at;
        QRgb colour;
    } pixels[] = { { { 0, 0 }, 0x000000 }, { { 1, 1 }, 0x005000 }, { { 11, 1 }, 0x00FF00 }, { { 31, 31 }, 0x000000 } };
    for (const auto& pixel : pixels)
        EXPECT_EQ(icon.pixel(pixel.at) & 0xFFFFFF, pixel.colour) << pixel.at.x() << ", " << pixel.at.y();
}
