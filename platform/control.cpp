#include <panneau/control.h>

#include "dragsession_p.h"
#include <panneau/dispatch.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <climits>

namespace Panneau {

namespace {

// The component that a drag host is: each of them is a control.
TComponent* ComponentOf(TDragHost* host)
{
    return dynamic_cast<TComponent*>(host);
}

// Returns false and leaves `result` unset for other buttons; the mouse handlers then pass the
// event on to QWidget.
bool ToMouseButton(Qt::MouseButton button, TMouseButton& result)
{
    switch (button) {
    case Qt::LeftButton: result = mbLeft; return true;
    case Qt::RightButton: result = mbRight; return true;
    case Qt::MiddleButton: result = mbMiddle; return true;
    default: return false;
    }
}

// The rectangle nearest to the one asked for that a control can take: a
// size that a widget can have, and a position from which QRect can work
// out left + width - 1 in an int without overflow.
QRect ControlRect(int left, int top, int width, int height)
{
    const int w = std::clamp(width, 0, MaxControlExtent);
    const int h = std::clamp(height, 0, MaxControlExtent);
    const auto edge = [](int position, int size) {
        // Worked out in 64 bits. With a width of 10, a left of INT_MAX becomes INT_MAX - 10; with
        // a width of 0, a left of INT_MIN becomes INT_MIN + 1, so that left + width - 1 is still
        // INT_MIN.
        return int(std::clamp<qint64>(position, qint64(INT_MIN) + 1, qint64(INT_MAX) - size));
    };
    return QRect(edge(left, w), edge(top, h), w, h);
}

}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

TControl::TControl(TComponent* owner)
    : QWidget(nullptr)
    , TComponent(owner)
{
    // Mouse moves reach OnMouseMove with or without a button held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TControl::~TControl()
{
    // Must happen while the control is still a whole widget, because the session releases the
    // mouse and keyboard through it. OnEndDrag is not called.
    if (TDragSession* drag = TDragSession::Current(); drag && drag->Source() == this)
        drag->Abandon();
}

void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    const QRect bounds = ControlRect(left, top, width, height);
    // Compares the clamped rectangle, so a request beyond the limits that ends up at the present
    // bounds changes nothing.
    if (bounds == geometry())
        return;
    const bool resized = bounds.size() != size();
    // Invalidated before and after the move, since the parent has to repaint both the place the
    // control leaves and the one it takes.
    Invalidate();
    setGeometry(bounds);
    Invalidate();
    if (resized)
        updateGeometry();
}

void TControl::SetCursor(TCursor cursor)
{
    if (FCursor == cursor)
        return;
    FCursor = cursor;
    // Unsetting lets the parent's cursor show through, which setting an arrow would not.
    if (cursor == crDefault)
        unsetCursor();
    else
        setCursor(CursorShapeOf(cursor));
}

void TControl::SetHint(const QString& hint)
{
    setToolTip(hint);
}

void TControl::SetVisible(bool visible)
{
    if (FVisible == visible)
        return;
    FVisible = visible;
    // Without a parent, showing the widget would open it as a window of its own; the wish is only
    // recorded, and changeEvent applies it when a parent comes.
    if (parentWidget())
        setVisible(visible);
}

void TControl::SetParent(QWidget* parent)
{
    if (parentWidget() == parent)
        return;
    setParent(parent);
}

void TControl::Invalidate()
{
    InvalidateRect(geometry());
}

void TControl::InvalidateRect(const QRect& rectOnParent)
{
    QWidget* parent = parentWidget();
    if (!parent || !isVisible())
        return;
    parent->update(rectOnParent);
    // Qt leaves an opaque control out of its parent's repaints (what it
    // shows is its own), so the control's own part is asked for as well.
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        update(rectOnParent.translated(-pos()) & rect());
}

void TControl::BeginDrag(bool immediate, int threshold)
{
    // An immediate drag has threshold 0, a negative threshold stands for the system's drag
    // distance, and any other is taken in pixels. Nothing happens while another drag is going on.
    TDragSession::Begin(this, immediate ? 0 : threshold < 0 ? QApplication::startDragDistance() : threshold);
}

void TControl::EndDrag(bool drop)
{
    if (TDragSession* drag = TDragSession::Current(); drag && drag->Source() == this)
        drag->End(drop);
}

bool TControl::Dragging() const
{
    const TDragSession* drag = TDragSession::Current();
    return drag && drag->Source() == this;
}

QWidget* TControl::DragWidget()
{
    return this;
}

// A control takes the source only if it has a handler that says so, and
// the handler's answer counts only if it returned.
bool TControl::WouldTakeDrag(TDragHost* source, QPoint at, TDragState state)
{
    if (!OnDragOver)
        return false;
    // Starts as true, so a handler that leaves `accept` alone takes the source.
    bool accept = true;
    bool answered = false;
    SafeDispatch([&] {
        OnDragOver(this, ComponentOf(source), at.x(), at.y(), state, accept);
        answered = true;
    });
    return answered && accept;
}

void TControl::TakeDrop(TDragHost& source, QPoint at)
{
    SafeDispatch([&] { if (OnDragDrop) OnDragDrop(this, ComponentOf(&source), at.x(), at.y()); });
}

void TControl::DragEnded(TDragHost* target, QPoint at)
{
    // The target is null when nothing was dropped, and `at` is then in this control's coordinates
    // instead of the target's.
    SafeDispatch([&] { if (OnEndDrag) OnEndDrag(this, ComponentOf(target), at.x(), at.y()); });
}

bool TControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Has to come before BeginDrag, which takes the last noted pointer as the point the
        // threshold is measured from.
        TDragSession::NotePointer(mouse->globalPosition().toPoint());
        // Before the control's own handling, which subclasses change, so
        // that every control drags the same way.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && FDragMode == dmAutomatic)
            BeginDrag(false);
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void TControl::changeEvent(QEvent* event)
{
    // Qt hides a widget that changes parent; a control keeps its own
    // visibility instead, so that placing it in a shown window shows it.
    // Qt finishes the reparenting after this event, so the control shows
    // itself once it has.
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        // Queued, so the conditions are checked again when the call runs: by then the control may
        // have lost its parent or been hidden. Qt drops the call if the control is destroyed
        // first.
        if (FVisible)
            QMetaObject::invokeMethod(this, [this] { if (parentWidget() && FVisible && isHidden()) show(); }, Qt::QueuedConnection);
        else
            hide();
    }
    QWidget::changeEvent(event);
}

void TControl::NameChanged()
{
    setObjectName(Name());
}

void TControl::Click()
{
    SafeDispatch([this] { if (OnClick) OnClick(this); });
}

void TControl::DblClick()
{
    SafeDispatch([this] { if (OnDblClick) OnDblClick(this); });
}

void TControl::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ToMouseButton(event->button(), button))
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    SafeDispatch([&] { if (OnMouseDown) OnMouseDown(this, button, shift, at.x(), at.y()); });
}

void TControl::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ToMouseButton(event->button(), button))
        return QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // Qt's buttons() no longer includes the button just released: a left press with Ctrl reports
    // ssCtrl and ssLeft, its release ssCtrl alone.
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    // A release outside the control is no click, though OnMouseUp still follows. For a click,
    // OnClick comes before OnMouseUp.
    if (button == mbLeft && rect().contains(at))
        Click();
    SafeDispatch([&] { if (OnMouseUp) OnMouseUp(this, button, shift, at.x(), at.y()); });
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ToMouseButton(event->button(), button))
        return QWidget::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    // Qt sends this event in place of the second press, so OnMouseDown is called here too, marked
    // with ssDouble. The release after it clicks again: a double click gives OnClick, OnDblClick,
    // OnClick.
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons()) | ssDouble;
    if (button == mbLeft)
        DblClick();
    SafeDispatch([&] { if (OnMouseDown) OnMouseDown(this, button, shift, at.x(), at.y()); });
}

void TControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A move has no button of its own; those held appear only in the shift state.
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    SafeDispatch([&] { if (OnMouseMove) OnMouseMove(this, shift, at.x(), at.y()); });
}

}
