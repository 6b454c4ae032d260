#pragma once

#include <panneau/canvas.h>
#include <panneau/control.h>

#include <QBasicTimer>
#include <QImage>
#include <QPointer>
#include <memory>

class QBackingStore;
class TControlCanvas;

// A control without a window of its own that draws itself through a
// canvas. Paint draws inside a paint request. Outside one, the first
// drawing operation starts a drawing run: the canvas then draws straight
// into the window's pixels under the control, and the run ends, and what
// it drew shows on the screen, when the drawing code calls
// PresentDrawing, or else on the next turn of the event loop.
//
// Presenting at the end of each run costs no more than presenting on the
// next turn of the event loop: under a real X server (Xvfb), with the
// demo's panel ticking at a 1 ms interval, ending each run at once took
// 7 to 11 % of a core and delivered 660 to 750 ticks a second, against
// 11 to 15 % and 580 to 740 when the presentation waited for the next
// turn (a bare 1 ms timer: 770 to 850 a second on that loaded machine).
// Drawing code that knows where its run ends therefore calls
// PresentDrawing there, or draws inside a TPresentedDrawing scope, so that
// a caller that draws several times without returning to the event loop
// shows every step. The scope also spares the run the fallback for the
// next turn of the event loop: arming and stopping a timer was about half
// of a panel tick's fixed cost (1.2 to 1.8 µs a tick at the demo's panel
// with the scope, 2.1 to 2.2 µs without, offscreen).
class TGraphicControl : public TControl
{
    Q_OBJECT

public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    TCanvas* Canvas() const { return FCanvas.get(); }

    // Ends the drawing run outside a paint, if one is open, and puts what
    // it drew on the screen now. The next drawing outside a paint starts
    // a new run. Does nothing inside a paint request or when nothing was
    // drawn.
    void PresentDrawing();

    // Drawing that shows when the scope ends: the run it opens is
    // presented by the scope's end (PresentDrawing), so nothing is set
    // waiting on the event loop for it. Scopes may nest; the outermost
    // presents.
    class TPresentedDrawing
    {
    public:
        explicit TPresentedDrawing(TGraphicControl& control) : FControl(control) { ++FControl.FPresentingScopes; }
        ~TPresentedDrawing()
        {
            if (--FControl.FPresentingScopes == 0)
                FControl.PresentDrawing();
        }
        TPresentedDrawing(const TPresentedDrawing&) = delete;
        TPresentedDrawing& operator=(const TPresentedDrawing&) = delete;

    private:
        TGraphicControl& FControl;
    };

protected:
    // Draws the control; the canvas is bound to the area being repainted.
    virtual void Paint();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TControlCanvas;
    enum class RunTarget
    {
        None,
        // The window's backing store, through FWindowView.
        Window,
        // The layer's own surface, copied to the window when presented:
        // where the window's pixels cannot be written directly (a device
        // pixel ratio other than 1, an unusual pixel format, a window not
        // on the screen yet).
        Surface,
    };

    // Called by the canvas at the first drawing operation outside a paint.
    void TakeDirectSurface();
    bool BeginWindowRun();
    bool AimAtWindow(QWidget* host);
    // Lets go of the canvas and of the window's pixels; what the run drew
    // waits in FPendingFlush or FPendingPresent.
    void EndRun();
    void FlushWindow();
    void PresentSurface();
    bool PaintIntoWindow(const QRegion& region);
    void PaintThroughSurface(const QRegion& region);
    void PrepareSurface();
    // Whether every pixel of `rect` of the surface is opaque, so that it
    // can be copied instead of blended; remembered, as the canvas only
    // ever draws opaque pixels.
    bool SurfaceIsOpaque(const QRect& rect);

    std::unique_ptr<TCanvas> FCanvas;
    RunTarget FRun { RunTarget::None };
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
    // The layer's surface where the window cannot be drawn on directly,
    // what was drawn on it outside a paint and not yet presented, and the
    // part known to be opaque.
    QImage FSurface;
    QRect FPendingPresent;
    QRect FOpaque;
    // A zero-interval timer rather than a posted event: a control draws
    // outside paint requests on every tick of an animation, and a timer
    // needs no wake-up of the event loop, which a posted event pays for
    // with a system call.
    QBasicTimer FPresentTimer;
    // Open TPresentedDrawing scopes; while there is one, a run waits for
    // its end instead of the timer.
    int FPresentingScopes { 0 };
};
