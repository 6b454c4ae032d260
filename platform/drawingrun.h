#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>

class QBackingStore;
class QEvent;
class QObject;
class QPaintDevice;
class QTimerEvent;
class QWidget;
class QWindow;
class TCanvas;
class TDrawingSurface;

// A control's drawing outside a paint. A run begins at the first drawing
// operation: the canvas then draws straight into the window's pixels under
// the control, or else onto the control's own surface. It ends, and what
// it drew shows on the screen, when Present is called or else on the next
// turn of the event loop, unless presentation is held: then it waits for
// the last Release.
//
// The events that concern a run reach the control, which passes them on:
// the timer of the next turn is the control's, and the control watches the
// window it draws in. So the control's timers and event filters see what
// they saw before the run had a class of its own.
class TDrawingRun
{
public:
    // For `control`, whose drawing goes through `canvas`; `surface` is
    // drawn on where the window's pixels cannot be.
    TDrawingRun(QWidget& control, TCanvas& canvas, TDrawingSurface& surface);
    ~TDrawingRun();
    TDrawingRun(const TDrawingRun&) = delete;
    TDrawingRun& operator=(const TDrawingRun&) = delete;

    // Binds the canvas for drawing outside a paint; the control has a
    // parent window.
    void Begin();
    // Lets go of the canvas and of the window's pixels; what the run drew
    // waits to be presented.
    void End();
    // Ends the run, if one is open, and puts what it drew on the screen
    // now. Does nothing inside a paint request.
    void Present();
    // Ends the run and looks for the control's place in the window again
    // at the next one: the control moved, changed or paints itself.
    void Interrupt();
    // While presentation is held, a run waits for the last Release, which
    // presents it, instead of the next turn of the event loop.
    void Hold() { ++FHolds; }
    void Release();

    // An event of the control's window, which the control watches.
    void WindowEvent(QObject* watched, QEvent* event);
    // Presents if `event` is the run's timer of the next turn of the event
    // loop; whether it was.
    bool PresentOnTimer(QTimerEvent* event);

private:
    enum class Place
    {
        None,
        // The window's backing store, through FWindowView.
        Window,
        // The control's surface, copied to the window when presented.
        Surface,
    };

    bool BeginInWindow();
    bool AimAtWindow(QWidget* host);
    void FlushWindow();
    void PresentSurface();

    QWidget& FControl;
    TCanvas& FCanvas;
    TDrawingSurface& FSurface;
    Place FOpen { Place::None };
    // Where runs draw in the window: its backing store, its image (whose
    // pixels FWindowView shares from the control's top-left pixel on), the
    // control's offset and its visible part, in control and in window
    // coordinates. Kept from one run to the next until the control moves,
    // changes, paints or the window repaints anything, which is when its
    // place or visible part may have changed.
    struct WindowTarget
    {
        bool Valid { false };
        QBackingStore* Store { nullptr };
        QWindow* Handle { nullptr };
        QPaintDevice* Device { nullptr };
        const uchar* Bits { nullptr };
        QPoint Offset;
        QRegion Visible;
        QRegion Painted;
    };
    WindowTarget FTarget;
    // The window that FTarget lies in, watched for its repaints.
    QPointer<QWidget> FTargetHost;
    QImage FWindowView;
    // Drawn into that window's backing store but not yet flushed to the
    // screen, in window coordinates; the last region flushed, kept because
    // a panel flushes the same rectangle on every tick.
    QRect FPendingFlush;
    QRegion FFlushRegion;
    // Drawn on the surface and not yet presented.
    QRect FPendingPresent;
    // A zero-interval timer rather than a posted event: a control draws
    // outside paint requests on every tick of an animation, and a timer
    // needs no wake-up of the event loop, which a posted event pays for
    // with a system call.
    QBasicTimer FPresentTimer;
    int FHolds { 0 };
};
