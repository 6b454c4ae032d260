#pragma once

#include <panneau/canvas.h>
#include <panneau/control.h>

#include <QBasicTimer>
#include <QImage>
#include <memory>

class TControlCanvas;

// A control without a window of its own that draws itself through a
// canvas. Paint draws inside a paint request; outside one the canvas takes
// a surface on first use, and what is drawn there is presented on screen
// on the next turn of the event loop, without calling Paint.
class TGraphicControl : public TControl
{
    Q_OBJECT

public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    // Draws the control; the canvas is bound to the area being repainted.
    virtual void Paint();

    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TControlCanvas;
    void PrepareSurface();
    void TakeDirectSurface();
    void SchedulePresent();
    void PresentSurface();
    // Keeps what was drawn outside a paint for the presenter and lets go of
    // the surface, so that the next such drawing takes it again.
    void ReleaseDirectSurface();

    std::unique_ptr<TCanvas> FCanvas;
    // The layer's drawing surface for this control, shared by both kinds of
    // drawing; the paint event and the presenter copy it to the screen.
    QImage FSurface;
    QRect FPendingPresent;
    // A zero-interval timer rather than a posted event: a control draws
    // outside paint requests on every tick of an animation, and a timer
    // needs no wake-up of the event loop, which a posted event pays for
    // with a system call.
    QBasicTimer FPresentTimer;
};
