#pragma once

#include <panneau/draghost.h>
#include <panneau/events.h>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace Panneau {

// The drag of one control onto others, of which the program has at most
// one at a time. It holds the mouse and the keyboard while it lasts, asks
// every host that the pointer passes whether it would take the source,
// shows the pointer that the answer calls for, and ends with a drop or a
// cancel. A drag that waits for the pointer to move past its threshold
// leaves the mouse to the controls until it starts.
class TDragSession : public QObject
{
public:
    // The drag going on, or null.
    static TDragSession* Current();
    // Starts dragging `source` once the pointer has moved `threshold`
    // pixels from where it is now; 0 starts at once.
    static void Begin(TDragHost* source, int threshold);
    // Where the layer last saw the pointer, in screen coordinates.
    static void NotePointer(QPoint global);

    TDragHost* Source() const { return FSource; }
    bool Started() const { return FStarted; }
    // Drops the source where the pointer is, or cancels; a drag that has
    // not started yet just ends.
    void End(bool drop);
    // Ends without telling anyone, for a source that goes away.
    void Abandon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A host that reads as null once its widget is gone.
    class THostPointer
    {
    public:
        THostPointer(TDragHost* host = nullptr) : FHost(host), FWidget(host ? host->DragWidget() : nullptr) {}
        operator TDragHost*() const { return FWidget ? FHost : nullptr; }
        TDragHost* operator->() const { return *this; }
        QWidget* Widget() const { return FWidget; }

    private:
        TDragHost* FHost;
        QPointer<QWidget> FWidget;
    };

    TDragSession(TDragHost* source, int threshold);
    void Start();
    void Follow(QPoint global);
    bool Ask(TDragHost* target, QPoint global, TDragState state);
    void ShowPointer();
    void Finish(bool drop);
    void Detach();

    THostPointer FSource;
    THostPointer FTarget;
    QPoint FStart;
    QPoint FPointer;
    int FThreshold;
    bool FStarted { false };
    bool FAccepted { false };
    bool FDetached { false };
};

}
