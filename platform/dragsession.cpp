#include "dragsession_p.h"

#include <panneau/cursorshape.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace Panneau {

namespace {

TDragSession* CurrentSession = nullptr;
QPoint LastPointer;

// The host under a point of the screen: the widget there or the nearest
// of its parents that is a host.
TDragHost* HostAt(QPoint global)
{
    for (QWidget* widget = QApplication::widgetAt(global); widget; widget = widget->parentWidget())
        if (auto* host = dynamic_cast<TDragHost*>(widget))
            return host;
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

void TDragSession::Begin(TDragHost* source, int threshold)
{
    if (CurrentSession)
        return;
    CurrentSession = new TDragSession(source, threshold);
    if (threshold <= 0)
        CurrentSession->Start();
}

// Owned by the application, so that a drag left over when the program
// ends goes with it.
TDragSession::TDragSession(TDragHost* source, int threshold)
    : QObject(qApp)
    , FSource(source)
    , FStart(LastPointer)
    , FPointer(LastPointer)
    , FThreshold(threshold)
{
    qApp->installEventFilter(this);
    source->DragWidget()->grabMouse();
    source->DragWidget()->grabKeyboard();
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
    TDragHost* over = HostAt(global);
    if (over != FTarget) {
        if (TDragHost* left = FTarget) {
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

bool TDragSession::Ask(TDragHost* target, QPoint global, TDragState state)
{
    return target->WouldTakeDrag(FSource, target->DragWidget()->mapFromGlobal(global), state);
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
    const THostPointer source = FSource;
    const THostPointer target = FTarget;
    const bool accepted = FAccepted;
    const QPoint global = FPointer;
    // Everything the drag holds goes first, so that the handlers below
    // find the program as it is without a drag and may start another.
    Detach();
    if (target)
        Ask(target, global, dsDragLeave);
    TDragHost* dropTarget = drop && accepted ? static_cast<TDragHost*>(target) : nullptr;
    if (dropTarget && source)
        dropTarget->TakeDrop(*source, dropTarget->DragWidget()->mapFromGlobal(global));
    if (source) {
        if (!target)
            dropTarget = nullptr;
        QWidget* const frame = dropTarget ? dropTarget->DragWidget() : source.Widget();
        source->DragEnded(dropTarget, frame->mapFromGlobal(global));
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
    if (QWidget* source = FSource.Widget()) {
        source->releaseMouse();
        source->releaseKeyboard();
    }
    if (FStarted)
        QApplication::restoreOverrideCursor();
    deleteLater();
}

}
