#include "dragsession.h"

#include <panneau/control.h>
#include <panneau/dispatch.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

TDragSession* CurrentSession = nullptr;
QPoint LastPointer;

// The control under a point of the screen: the widget there or the
// nearest of its parents that is a control.
TControl* ControlAt(QPoint global)
{
    for (QWidget* widget = QApplication::widgetAt(global); widget; widget = widget->parentWidget())
        if (auto* control = qobject_cast<TControl*>(widget))
            return control;
    return nullptr;
}

QCursor PointerOf(TCursor cursor)
{
    return QCursor(CursorShapeOf(cursor));
}

}

TDragSession* TDragSession::Current()
{
    return CurrentSession;
}

void TDragSession::NotePointer(QPoint global)
{
    LastPointer = global;
}

void TDragSession::Begin(TControl* source, int threshold)
{
    if (CurrentSession)
        return;
    CurrentSession = new TDragSession(source, threshold);
    if (threshold <= 0)
        CurrentSession->Start();
}

// Owned by the application, so that a drag left over when the program
// ends goes with it.
TDragSession::TDragSession(TControl* source, int threshold)
    : QObject(qApp)
    , FSource(source)
    , FStart(LastPointer)
    , FPointer(LastPointer)
    , FThreshold(threshold)
{
    qApp->installEventFilter(this);
    source->grabMouse();
    source->grabKeyboard();
}

void TDragSession::Start()
{
    FStarted = true;
    QApplication::setOverrideCursor(PointerOf(crNoDrop));
    Follow(FPointer);
}

void TDragSession::End(bool drop)
{
    if (FStarted)
        Finish(drop);
    else
        Detach();
}

void TDragSession::Abandon()
{
    Detach();
}

bool TDragSession::eventFilter(QObject* watched, QEvent* event)
{
    // Input reaches a window first and then the widget in it; the widget's
    // turn is the one to take.
    if (FDetached || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        FPointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (FStarted)
            Follow(FPointer);
        else if ((FPointer - FStart).manhattanLength() >= FThreshold)
            Start();
        else
            return false;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!FStarted) {
            // Released before the drag started: a click after all.
            Detach();
            return false;
        }
        if (global != FPointer) {
            FPointer = global;
            Follow(global);
        }
        Finish(true);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return FStarted;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // Escape belongs to the drag, not to a shortcut that uses it.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            End(false);
        return true;
    default:
        return false;
    }
}

void TDragSession::Follow(QPoint global)
{
    TControl* over = ControlAt(global);
    if (over != FTarget) {
        if (TControl* left = FTarget) {
            FTarget = nullptr;
            FAccepted = false;
            Ask(left, global, dsDragLeave);
            if (FDetached)
                return;
        }
        FTarget = over;
        if (over)
            FAccepted = Ask(over, global, dsDragEnter);
    } else if (over) {
        FAccepted = Ask(over, global, dsDragMove);
    }
    if (!FDetached)
        ShowPointer();
}

// A control takes the source only if it has a handler that says so, and
// the handler's answer counts only if it returned.
bool TDragSession::Ask(TControl* target, QPoint global, TDragState state)
{
    if (!target->OnDragOver)
        return false;
    const QPoint at = target->mapFromGlobal(global);
    bool accept = true;
    bool answered = false;
    SafeDispatch([&] {
        target->OnDragOver(target, FSource, at.x(), at.y(), state, accept);
        answered = true;
    });
    return answered && accept;
}

void TDragSession::ShowPointer()
{
    const TCursor cursor = FAccepted && FSource ? FSource->DragCursor() : crNoDrop;
    QApplication::changeOverrideCursor(PointerOf(cursor));
}

void TDragSession::Finish(bool drop)
{
    if (FDetached)
        return;
    const QPointer<TControl> source = FSource;
    const QPointer<TControl> target = FTarget;
    const bool accepted = FAccepted;
    const QPoint global = FPointer;
    // Everything the drag holds goes first, so that the handlers below
    // find the program as it is without a drag and may start another.
    Detach();
    if (target)
        Ask(target, global, dsDragLeave);
    TControl* dropTarget = drop && accepted && target ? target.data() : nullptr;
    if (dropTarget && source) {
        const QPoint at = dropTarget->mapFromGlobal(global);
        SafeDispatch([&] { if (dropTarget->OnDragDrop) dropTarget->OnDragDrop(dropTarget, source, at.x(), at.y()); });
    }
    if (source) {
        if (!target)
            dropTarget = nullptr;
        const QPoint at = (dropTarget ? static_cast<QWidget*>(dropTarget) : source.data())->mapFromGlobal(global);
        SafeDispatch([&] { if (source->OnEndDrag) source->OnEndDrag(source, dropTarget, at.x(), at.y()); });
    }
}

void TDragSession::Detach()
{
    if (FDetached)
        return;
    FDetached = true;
    if (CurrentSession == this)
        CurrentSession = nullptr;
    qApp->removeEventFilter(this);
    if (FSource) {
        FSource->releaseMouse();
        FSource->releaseKeyboard();
    }
    if (FStarted)
        QApplication::restoreOverrideCursor();
    deleteLater();
}
