#pragma once

#include <panneau/events.h>

#include <QPoint>

class QWidget;

namespace Panneau {

// What a drag of one control onto another needs of each of them: the
// control implements it, and the drag (see TControl::BeginDrag) works
// through it alone. Positions are in the host's own coordinates.
class TDragHost
{
public:
    // The widget that the host is on the screen. The drag holds the mouse
    // and the keyboard through it and learns by it when the host goes away.
    virtual QWidget* DragWidget() = 0;
    // The pointer shown while this host is dragged over one that would
    // take it.
    virtual TCursor DragCursor() const = 0;
    // Asked as the pointer enters, moves over and leaves this host while
    // `source` is dragged (null once it has gone): whether this host
    // would take it.
    virtual bool WouldTakeDrag(TDragHost* source, QPoint at, TDragState state) = 0;
    // `source` was dropped on this host.
    virtual void TakeDrop(TDragHost& source, QPoint at) = 0;
    // This host's drag ended on `target`, or on none (null, and `at` is in
    // this host's coordinates then).
    virtual void DragEnded(TDragHost* target, QPoint at) = 0;

protected:
    ~TDragHost() = default;
};

}
