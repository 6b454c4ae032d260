// The layer's components that the test window is built from: timer,
// speed buttons, scroll bar, swatch panel, colour dialog, and the
// application's error box and main form.

#include <panneau/application.h>
#include <panneau/colordialog.h>
#include <panneau/dispatch.h>
#include <panneau/exceptions.h>
#include <panneau/form.h>
#include "modal_helper.h"
#include <panneau/scrollbar.h>
#include <panneau/speedbutton.h>
#include <panneau/timer.h>
#include "window_fixture.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Panneau;

namespace {

TEST(Timer, ArmsOnlyWithIntervalHandlerAndEnabled)
{
    TTimer timer;
    EXPECT_FALSE(timer.IsArmed()) << "no handler yet";
    // Setting the handler alone arms the timer, so a new one is already enabled with an interval
    // above 0.
    timer.SetOnTimer([](TComponent*) {});
    EXPECT_TRUE(timer.IsArmed());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.IsArmed());
    timer.SetEnabled(true);
    timer.SetInterval(0);
    EXPECT_FALSE(timer.IsArmed()) << "an interval of 0 stops it";
}

TEST(Timer, NewIntervalRestartsTheCountAndAnEqualOneDoesNot)
{
    TTimer timer;
    timer.SetInterval(1000);
    timer.SetOnTimer([](TComponent*) {});
    QTest::qWait(300);
    timer.SetInterval(1000);
    // About 300 of the 1000 ms have passed, so at most 700 remain; a re-armed timer would show
    // close to 1000.
    EXPECT_LE(timer.RemainingTime(), 700) << "an equal interval must not re-arm the timer";
    timer.SetInterval(2000);
    EXPECT_GT(timer.RemainingTime(), 1900) << "the next tick comes one full new interval after the change";
}

TEST(Timer, TicksReachTheHandlerAndAFailingTickDoesNotStopIt)
{
    int ticks = 0;
    // This handler swallows the error of the first tick. It stays in force beyond this timer, so
    // the previous one is put back at the end.
    const TExceptionHandler previous = SetExceptionHandler([](const std::exception&) {});
    TTimer timer;
    timer.SetInterval(1);
    timer.SetOnTimer([&](TComponent* sender) {
        EXPECT_EQ(sender, &timer);
        if (++ticks == 1)
            throw Exception("first tick fails");
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    SetExceptionHandler(previous);
}

// Four grouped buttons in a row, each counting its clicks.
class SpeedButtonGroup : public ::testing::Test
{
protected:
    // Buttons 17 wide at a pitch of 20 stand at x 10, 30, 50 and 70 without touching. They share
    // group 1, and button 0 starts down, which the expected lists rely on.
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            auto* button = new TSpeedButton(nullptr);
            button->SetParent(host.Widget());
            button->SetBounds(10 + 20 * i, 10, 17, 17);
            button->SetGroupIndex(1);
            // The state is read inside the handler, so downWhenClicked tells whether the button
            // had already gone down when its click was reported. The index is captured by value
            // because i changes with the loop.
            button->OnClick = [this, i](TComponent*) { clicks[i]++; downWhenClicked[i] = buttons[i]->Down(); };
            buttons.push_back(button);
        }
        buttons[0]->SetDown(true);
        host.Settle();
    }
    // Runs before the fixture's members are destroyed, so the buttons go while their parent window
    // still lives. A deleted child leaves its parent, and the window does not delete it again.
    void TearDown() override { qDeleteAll(buttons); }

    std::vector<int> Downs() const
    {
        std::vector<int> downs;
        for (TSpeedButton* button : buttons)
            downs.push_back(button->Down());
        return downs;
    }

    HostWindow host;
    std::vector<TSpeedButton*> buttons;
    int clicks[4] {};
    bool downWhenClicked[4] {};
};

TEST_F(SpeedButtonGroup, ReleaseOverAnUpButtonPutsItDownBeforeItsClick)
{
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(Downs(), (std::vector<int> { 0, 0, 1, 0 }));
    EXPECT_EQ(clicks[2], 1);
    EXPECT_TRUE(downWhenClicked[2]) << "the handler sees the new state";
}

TEST_F(SpeedButtonGroup, ClickingTheButtonThatIsDownClicksAgainAndKeepsItDown)
{
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(Downs(), (std::vector<int> { 1, 0, 0, 0 }));
    EXPECT_EQ(clicks[0], 2);
}

TEST_F(SpeedButtonGroup, ReleaseElsewhereRestoresTheLookAndCallsNothing)
{
    QTest::mousePress(buttons[3], Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(buttons[3]->IsSunken()) << "pressed buttons look down";
    // The point 60,60 is outside the 17 x 17 button while the left button is still held, as in a
    // drag off it. The sunken look must go at once, before the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), buttons[3]->mapToGlobal(QPointF(60, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(buttons[3], &move);
    EXPECT_FALSE(buttons[3]->IsSunken());
    QTest::mouseRelease(buttons[3], Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(Downs(), (std::vector<int> { 1, 0, 0, 0 }));
    EXPECT_EQ(clicks[3], 0);
}

TEST_F(SpeedButtonGroup, OneStaysDownUnlessAllUpIsAllowed)
{
    // Button 0 is the only one down, so raising it would leave the group with none; the call has
    // no effect until all-up is allowed.
    buttons[0]->SetDown(false);
    EXPECT_EQ(Downs(), (std::vector<int> { 1, 0, 0, 0 }));
    buttons[0]->SetAllowAllUp(true);
    buttons[0]->SetDown(false);
    EXPECT_EQ(Downs(), (std::vector<int> { 0, 0, 0, 0 }));
    EXPECT_EQ(buttons[1]->focusPolicy(), Qt::NoFocus);
}

// One move on a bar that starts at 50 in the range 1 to 1000, with the position it must end at and
// the number of OnChange calls it must cause.
struct ScrollCase {
    const char* name;
    std::function<void(TScrollBar&)> act;
    int position;
    int changes;
};

class ScrollBarCases : public ::testing::TestWithParam<ScrollCase>
{
};

TEST_P(ScrollBarCases, ChangesOnlyOnARealChangeWithinItsRange)
{
    HostWindow host;
    TScrollBar bar(nullptr);
    bar.SetParent(host.Widget());
    bar.SetBounds(10, 10, 145, 17);
    bar.SetMin(1);
    bar.SetMax(1000);
    bar.SetPosition(50);
    host.Settle();
    int changes = 0;
    // Attached after the bar is set up, so that setting the range and the starting position is not
    // counted.
    bar.OnChange = [&](TComponent* sender) { EXPECT_EQ(sender, &bar); ++changes; };
    GetParam().act(bar);
    EXPECT_EQ(bar.Position(), GetParam().position);
    EXPECT_EQ(changes, GetParam().changes);
}

// A page is one step here, so Page Down and a click beside the thumb both go from 50 to 51. That
// click lands at x 120 of 145, right of a thumb that is near the left end. KeyAtTheEnd counts 1
// for its own SetPosition(1000); the key press adds nothing.
INSTANTIATE_TEST_SUITE_P(Moves, ScrollBarCases, ::testing::Values(
    ScrollCase { "SameValue", [](TScrollBar& b) { b.SetPosition(50); }, 50, 0 },
    ScrollCase { "ClampedHigh", [](TScrollBar& b) { b.SetPosition(5000); }, 1000, 1 },
    ScrollCase { "ClampedLow", [](TScrollBar& b) { b.SetPosition(-3); }, 1, 1 },
    ScrollCase { "ArrowKey", [](TScrollBar& b) { QTest::keyClick(b.Bar(), Qt::Key_Right); }, 51, 1 },
    ScrollCase { "PageKey", [](TScrollBar& b) { QTest::keyClick(b.Bar(), Qt::Key_PageDown); }, 51, 1 },
    ScrollCase { "EndKey", [](TScrollBar& b) { QTest::keyClick(b.Bar(), Qt::Key_End); }, 1000, 1 },
    ScrollCase { "ClickBesideThumb", [](TScrollBar& b) { QTest::mouseClick(b.Bar(), Qt::LeftButton, {}, QPoint(b.Width() - 25, 8)); }, 51, 1 },
    ScrollCase { "KeyAtTheEnd", [](TScrollBar& b) { b.SetPosition(1000); QTest::keyClick(b.Bar(), Qt::Key_Right); }, 1000, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollBar, DraggingTheThumbReportsEveryTrackedPosition)
{
    HostWindow host;
    TScrollBar bar(nullptr);
    bar.SetParent(host.Widget());
    bar.SetBounds(10, 10, 200, 17);
    bar.SetMax(10);
    host.Settle();
    std::vector<int> seen;
    bar.OnChange = [&](TComponent*) { seen.push_back(bar.Position()); };
    QScrollBar* qbar = bar.Bar();
    // Slider down puts the bar in a drag, where each new slider position is a tracked move. The
    // repeated 3 is no change, and letting go at 7 reports nothing new.
    qbar->setSliderDown(true);
    for (int value : { 3, 3, 4, 7 })
        qbar->setSliderPosition(value);
    qbar->setSliderDown(false);
    EXPECT_EQ(seen, (std::vector<int> { 3, 4, 7 }));
}

// The colour dialog, driven as a user would: each step answers the dialog
// that the next Execute opens.
TEST(ColorDialog, OpensOnItsOwnColourAndKeepsOnlyWhatOKConfirms)
{
    TColorDialog dialog;
    QColor openedOn;
    auto answer = [&](QColor pick, bool ok, QColor custom = QColor()) {
        // Execute returns only once the dialog has closed, so the answer has to be lined up before
        // it is called.
        WhenModalOpens([&, pick, ok, custom](QWidget* modal) {
            auto* box = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(box, nullptr);
            openedOn = box->currentColor();
            // The default QColor is invalid and means that no custom colour is set. Custom colours
            // belong to QColorDialog as a whole, not to one dialog, so a cancelled change has to
            // be undone.
            if (custom.isValid())
                QColorDialog::setCustomColor(0, custom);
            box->setCurrentColor(pick);
            ok ? box->accept() : box->reject();
        });
        return dialog.Execute();
    };

    EXPECT_TRUE(answer(QColor(10, 20, 30), true, QColor(1, 2, 3)));
    EXPECT_EQ(openedOn, QColor(Qt::black)) << "black before the first OK";
    EXPECT_EQ(dialog.Color(), RGBToColor(10, 20, 30));
    EXPECT_EQ(dialog.CustomColors().at(0), RGBToColor(1, 2, 3));

    EXPECT_FALSE(answer(QColor(200, 0, 0), false, QColor(9, 9, 9)));
    EXPECT_EQ(openedOn, QColor(10, 20, 30));
    EXPECT_EQ(dialog.Color(), RGBToColor(10, 20, 30)) << "Cancel keeps the colour";
    EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 2, 3)) << "Cancel keeps the custom colours";
}

TEST(ColorDialog, OpensOnASystemColourAsPlainRgb)
{
    TColorDialog dialog;
    dialog.SetColor(clBtnFace);
    QColor openedOn;
    WhenModalOpens([&](QWidget* modal) {
        openedOn = qobject_cast<QColorDialog*>(modal)->currentColor();
        qobject_cast<QDialog*>(modal)->reject();
    });
    dialog.Execute();
    EXPECT_EQ(openedOn.rgb(), ColorToRgb(clBtnFace));
}

// Custom colours are kept for the run only: whether the user adds one and
// confirms or cancels, nothing is written where Qt keeps the user's
// settings.
TEST(ColorDialog, WritesNoSettings)
{
    // Remembers the directory of the user's settings, because setPath holds for the whole program
    // and has to be put back. It affects only QSettings objects made later, so it is called before
    // the dialog exists.
    const QString userSettings = QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QtProject")).fileName()).path();
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    {
        TColorDialog dialog;
        for (const bool ok : { true, false }) {
            WhenModalOpens([ok](QWidget* modal) {
                auto* box = qobject_cast<QColorDialog*>(modal);
                ASSERT_NE(box, nullptr);
                box->setCurrentColor(ok ? QColor(40, 50, 60) : QColor(7, 8, 9));
                // Finds Qt's own button for adding a custom colour by its untranslated label. It
                // is clicked after the current colour is set, since that is the colour it adds.
                for (QPushButton* button : box->findChildren<QPushButton*>())
                    if (button->text().contains(QStringLiteral("Custom")))
                        button->click();
                ok ? box->accept() : box->reject();
            });
            EXPECT_EQ(dialog.Execute(), ok);
        }
        EXPECT_EQ(dialog.CustomColors().at(0), RGBToColor(40, 50, 60)) << "the custom colour confirmed with OK is kept";
    }
    // The dialog is gone by now, so anything written on its destruction is listed too. Hidden
    // entries count, while . and .. must be left out or the list would never be empty.
    const QStringList written = QDir(config.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings);
    EXPECT_TRUE(written.isEmpty()) << written.join(QStringLiteral(", ")).toStdString();
}

// Errors escaping a handler reach the application's error box, and the
// program goes on.
TEST(Application, ShowsAHandlersErrorInTheErrorBoxAndGoesOn)
{
    TApplication application;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool stacked = false;
    int ticks = 0;
    int otherFailures = 0;
    TTimer timer;
    timer.SetInterval(5);
    timer.SetOnTimer([&](TComponent*) {
        if (++ticks == 1)
            throw Exception("Something went wrong in a tick");
    });
    // Another timer fails on every tick while the box is open.
    TTimer other;
    // Without a handler this timer is not armed, so it cannot fail before the box is open.
    other.SetInterval(5);
    WhenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        icon = box->icon();
        other.SetOnTimer([&](TComponent*) { ++otherFailures; throw Exception("Failing again"); });
        // Events keep running while the box is open. Had one of these failures opened a box of its
        // own, that would now be the active modal widget instead of this one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return otherFailures >= 3; }, 2000));
        stacked = QApplication::activeModalWidget() != box;
        // Stopped before the box closes, or its next failure could open a new box that nothing
        // answers.
        other.SetEnabled(false);
        box->accept();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 5; }, 5000)) << "the program goes on after the box";
    EXPECT_EQ(text, QStringLiteral("Something went wrong in a tick"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_GE(otherFailures, 3);
    EXPECT_FALSE(stacked) << "errors while the box is open open no second box";
}

// The program runs until its main form closes, not another form. A window
// of its own stays open throughout, so that Qt's ending the program with
// its last window cannot stand in for the main form's doing so.
TEST(Application, ClosingTheMainFormEndsTheProgramAndAnotherFormDoesNot)
{
    TApplication application;
    TForm* main = nullptr;
    TForm* second = nullptr;
    // The form created first is the main form, so the order of these two calls matters.
    application.CreateForm(main);
    application.CreateForm(second);
    QWidget bystander;
    bystander.show();
    second->Show();
    // Run would also return 0 if closing the second form ended the program. This flag tells the
    // two apart: it is set at 100 ms only if events still run after the close at 0 ms.
    bool runningAfterSecondClosed = false;
    // Timed on the bystander, so that none of them outlives the test.
    QTimer::singleShot(0, &bystander, [&] { second->Close(); });
    QTimer::singleShot(100, &bystander, [&] {
        runningAfterSecondClosed = true;
        main->Close();
    });
    // If closing the main form does not end the program, this ends it with 1 after 5 seconds, so
    // the test fails instead of hanging.
    QTimer::singleShot(5000, &bystander, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(application.Run(), 0) << "closing the main form ends the program";
    EXPECT_TRUE(runningAfterSecondClosed);
}

}
