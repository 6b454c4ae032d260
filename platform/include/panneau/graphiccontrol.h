#pragma once

#include <panneau/canvas.h>
#include <panneau/control.h>

#include <memory>

class TControlCanvas;
class TDrawingRun;
class TDrawingSurface;

// A control without a window of its own that draws itself through a
// canvas. Paint draws inside a paint request. Outside one, the first
// drawing operation starts a drawing run (TDrawingRun): the canvas then
// draws straight into the window's pixels under the control, and the run
// ends, and what it drew shows on the screen, when the drawing code calls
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
        explicit TPresentedDrawing(TGraphicControl& control) : FControl(control) { FControl.HoldPresentation(); }
        ~TPresentedDrawing() { FControl.ReleasePresentation(); }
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

    // Called by the canvas at the first drawing operation outside a paint.
    void TakeDirectSurface();
    void HoldPresentation();
    void ReleasePresentation();
    bool PaintIntoWindow(const QRegion& region);
    void PaintThroughSurface(const QRegion& region);

    std::unique_ptr<TCanvas> FCanvas;
    // Painted on where the window's pixels cannot be written directly,
    // inside a paint and outside one.
    std::unique_ptr<TDrawingSurface> FSurface;
    std::unique_ptr<TDrawingRun> FRun;
};
