// Dragging one control onto another, driven with Qt's test functions on a
// window that holds a source, two controls that answer OnDragOver and one
// without handlers, with gaps between them.

#include <panneau/control.h>
#include <panneau/dispatch.h>
#include <panneau/exceptions.h>
#include "window_fixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Panneau;

namespace {

// Screen places, in the window's coordinates.
const QPoint OnSource(20, 20);
// Near starts at 100, 10, so its handlers see this point as 10, 10.
const QPoint OnNear(110, 20);
const QPoint OnFar(260, 30);
const QPoint OnBare(330, 20);
// Below every control, whose bottoms are at 50, so only the window itself is here.
const QPoint InGap(200, 70);

// Every handler adds a line to one shared log in the order it runs, and the tests compare that
// text. This checks the order of the calls and their coordinates together.
class ControlDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so the one it replaces is kept and TearDown puts it
        // back before the fixture goes away. Errors thrown in handlers become log lines.
        previousHandler = SetExceptionHandler([this](const std::exception& e) { log << QStringLiteral("error %1").arg(e.what()); });
        source = Make("Source", QRect(10, 10, 60, 40));
        nearControl = Make("Near", QRect(100, 10, 60, 40));
        farControl = Make("Far", QRect(250, 10, 60, 40));
        Make("Bare", QRect(320, 10, 60, 40));
        for (TControl* target : { nearControl, farControl }) {
            target->OnDragOver = [this](TComponent* sender, TComponent* from, int x, int y, TDragState state, bool& accept) {
                // Indexed by the TDragState value, so the words must stay in the order of that
                // enumeration.
                static const char* const states[] { "enter", "leave", "move" };
                log << QStringLiteral("%1 %2 %3,%4 from %5").arg(sender->Name(), states[state]).arg(x).arg(y).arg(from->Name());
                // The handler writes accept only to refuse: a control with OnDragOver takes the
                // source unless it says no. The controls are 60 wide, so x below 30 is the left
                // half.
                if (refuseLeftHalf && x < 30)
                    accept = false;
            };
            target->OnDragDrop = [this](TComponent* sender, TComponent* from, int x, int y) {
                log << QStringLiteral("%1 drop %2,%3 from %4").arg(sender->Name()).arg(x).arg(y).arg(from->Name());
            };
        }
        // A null target means that nothing took the source. The position is then in the source's
        // coordinates, otherwise in the target's.
        source->OnEndDrag = [this](TComponent* sender, TComponent* target, int x, int y) {
            log << QStringLiteral("%1 end on %2 %3,%4").arg(sender->Name(), target ? target->Name() : QStringLiteral("none")).arg(x).arg(y);
        };
        source->OnClick = [this](TComponent*) { log << QStringLiteral("click"); };
        host.Settle();
    }
    void TearDown() override { SetExceptionHandler(previousHandler); }

    TControl* Make(const char* name, QRect bounds)
    {
        auto* control = new TControl(nullptr);
        control->SetName(QString::fromLatin1(name));
        control->SetParent(host.Widget());
        control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return control;
    }

    // Qt's test functions hand a widget its event directly, so each goes to
    // the widget under the pointer, as the window system would send it.
    QWidget* Under(QPoint at) const
    {
        // childAt returns null where no child lies, and the window then gets the event.
        QWidget* widget = host.Widget()->childAt(at);
        return widget ? widget : host.Widget();
    }
    // QTest wants a position inside the widget that receives the event, so the window's point is
    // mapped to it.
    void Press(QPoint at) { QTest::mousePress(Under(at), Qt::LeftButton, {}, Under(at)->mapFrom(host.Widget(), at)); }
    void Move(QPoint at) { QTest::mouseMove(Under(at), Under(at)->mapFrom(host.Widget(), at)); }
    void Release(QPoint at) { QTest::mouseRelease(Under(at), Qt::LeftButton, {}, Under(at)->mapFrom(host.Widget(), at)); }
    // Keeps the lines that contain the given text. Callers put spaces around the word, as in " end
    // ", so that it matches as a whole word.
    QString Log(const QString& only = QString()) const { return log.filter(only).join(QLatin1Char('\n')); }

    // The pointer that the program shows instead of the controls' own.
    static Qt::CursorShape Pointer()
    {
        // Without an override there is no cursor object. BitmapCursor stands for that case, as no
        // test here expects it as a real pointer.
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor ? cursor->shape() : Qt::BitmapCursor;
    }

    HostWindow host { QSize(400, 100) };
    TExceptionHandler previousHandler;
    TControl* source { nullptr };
    TControl* nearControl { nullptr };
    TControl* farControl { nullptr };
    bool refuseLeftHalf { false };
    QStringList log;
};

TEST_F(ControlDrag, AutomaticModeStartsPastTheStartDistanceAndDropsWhereAccepted)
{
    source->SetDragMode(dmAutomatic);
    // The distance is a setting of the application, so the test moves relative to it: one pixel
    // less must not start the drag, the full distance must.
    const int distance = QApplication::startDragDistance();
    Press(OnSource);
    Move(OnSource + QPoint(distance - 1, 0));
    EXPECT_EQ(Pointer(), Qt::BitmapCursor) << "not dragging before the start distance";
    Move(OnSource + QPoint(distance, 0));
    EXPECT_EQ(Pointer(), Qt::ForbiddenCursor) << "over the source, which takes nothing";
    Move(OnNear);
    EXPECT_EQ(Pointer(), Qt::DragMoveCursor) << "the source's DragCursor over a control that takes it";
    Move(InGap);
    EXPECT_EQ(Pointer(), Qt::ForbiddenCursor);
    Move(OnFar);
    Move(OnFar + QPoint(5, 1));
    Release(OnFar + QPoint(5, 1));

    // Positions are in the receiving control's coordinates, even outside it: the gap at 200, 70 is
    // 100, 60 for Near, which starts at 100, 10. On the release the target hears a leave, then the
    // drop, and the source's end comes last.
    EXPECT_EQ(Log().toStdString(),
        "Near enter 10,10 from Source\n"
        "Near leave 100,60 from Source\n"
        "Far enter 10,20 from Source\n"
        "Far move 15,21 from Source\n"
        "Far leave 15,21 from Source\n"
        "Far drop 15,21 from Source\n"
        "Source end on Far 15,21");
    // Nothing may outlast the drag: a leftover override would change the pointer of the whole
    // program, and a leftover grab would keep input from the other widgets.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

// Where and how a started drag ends: only a control that takes the source
// gets it, and the source hears of the end in every case.
struct EndCase {
    const char* name;
    QPoint at;
    // True cancels with the Escape key while the button is still down; false releases the button
    // at the point.
    bool escape;
    Qt::CursorShape pointer;
    const char* drop;
    const char* end;
};

// Adds parameters to the fixture that the plain TEST_F tests also use, so both share its controls
// and log.
class DragEnds : public ControlDrag, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(DragEnds, TheSourceHearsOfEveryEnd)
{
    const EndCase& c = GetParam();
    refuseLeftHalf = true;
    source->SetDragCursor(crHandPoint);
    Press(OnSource);
    // True starts the drag at once, without waiting for a distance.
    source->BeginDrag(true);
    Move(c.at);
    EXPECT_EQ(Pointer(), c.pointer);
    // The key goes to the window, not to the source, and must still end the drag.
    if (c.escape)
        QTest::keyClick(host.Widget(), Qt::Key_Escape);
    else
        Release(c.at);

    EXPECT_EQ(Log(QStringLiteral(" drop ")).toStdString(), c.drop);
    EXPECT_EQ(Log(QStringLiteral(" end ")).toStdString(), c.end);
    EXPECT_FALSE(log.contains(QStringLiteral("click"))) << "the release belongs to the drag";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(source->Dragging());
}

// At 140 Near sees x = 40 and takes the source; at 110 it sees 10 and refuses. An end on none
// counts from the source at 10, 10, so 140, 20 is reported as 130, 10.
INSTANTIATE_TEST_SUITE_P(Cases, DragEnds, ::testing::Values(
    EndCase { "OnAControlThatTakesIt", QPoint(140, 20), false, Qt::PointingHandCursor, "Near drop 40,10 from Source", "Source end on Near 40,10" },
    EndCase { "OnAControlThatRefuses", QPoint(110, 20), false, Qt::ForbiddenCursor, "", "Source end on none 100,10" },
    EndCase { "OnAControlWithoutHandlers", OnBare, false, Qt::ForbiddenCursor, "", "Source end on none 320,10" },
    EndCase { "OnNoControl", InGap, false, Qt::ForbiddenCursor, "", "Source end on none 190,60" },
    EndCase { "Escape", QPoint(140, 20), true, Qt::PointingHandCursor, "", "Source end on none 130,10" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlDrag, ManualModeDragsOnlyWhenTheProgramBegins)
{
    Press(OnSource);
    Move(OnNear);
    Release(OnNear);
    EXPECT_EQ(Log().toStdString(), "") << "a press and a move drag nothing in manual mode";

    // A threshold: the drag waits for it, and a release before it is a click.
    source->OnMouseDown = [this](TComponent*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 10); };
    Press(OnSource);
    // Dragging is already true while the drag waits for its threshold.
    EXPECT_TRUE(source->Dragging());
    // Nine pixels stay below the threshold of 10, so the release counts as a click and the drag is
    // dropped without an end line.
    Move(OnSource + QPoint(9, 0));
    Release(OnSource + QPoint(9, 0));
    EXPECT_EQ(Log().toStdString(), "click");
    EXPECT_FALSE(source->Dragging());

    log.clear();
    Press(OnSource);
    // Ten pixels straight down reach the threshold, so the next move is part of a running drag.
    Move(OnSource + QPoint(0, 10));
    Move(OnNear);
    Release(OnNear);
    EXPECT_EQ(Log(QStringLiteral(" end ")).toStdString(), "Source end on Near 10,10");

    // EndDrag from the program drops or cancels where the pointer is.
    log.clear();
    // Without this the press would also begin a drag with a threshold, ahead of the explicit one.
    source->OnMouseDown = nullptr;
    Press(OnSource);
    source->BeginDrag(true);
    Move(OnNear);
    source->EndDrag(true);
    EXPECT_EQ(Log(QStringLiteral(" drop ")).toStdString(), "Near drop 10,10 from Source");
    EXPECT_FALSE(source->Dragging());
    // The button is still down after EndDrag, and its later release must not report a second end.
    Release(OnNear);
    EXPECT_EQ(log.filter(QStringLiteral(" end ")).size(), 1);
}

TEST_F(ControlDrag, ASourceThatGoesAwayEndsTheDragQuietly)
{
    // The source is deleted inside a call made by its own drag, so nothing after the handler may
    // touch it.
    nearControl->OnDragOver = [this](TComponent*, TComponent*, int, int, TDragState, bool&) {
        delete source;
        source = nullptr;
    };
    Press(OnSource);
    source->BeginDrag(true);
    Move(OnNear);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Far's handler logs every visit, so an empty log shows that no drag is left, and that neither
    // an end nor a click was reported.
    Move(OnFar);
    Release(OnFar);
    EXPECT_EQ(Log().toStdString(), "");
}

TEST_F(ControlDrag, AFailingHandlerRefusesAndReportsItsError)
{
    // The exception leaves accept untouched, so the refusal comes from the failure itself. The
    // error reaches the exception handler, and the drag goes on to a normal end.
    nearControl->OnDragOver = [](TComponent*, TComponent*, int, int, TDragState, bool&) { throw Exception("no room"); };
    Press(OnSource);
    source->BeginDrag(true);
    Move(OnNear);
    EXPECT_EQ(Pointer(), Qt::ForbiddenCursor);
    Release(OnNear);
    EXPECT_TRUE(log.contains(QStringLiteral("error no room")));
    EXPECT_EQ(Log(QStringLiteral(" end ")).toStdString(), "Source end on none 100,10");
}

}
