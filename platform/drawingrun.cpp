#include "drawingrun_p.h"

#include <panneau/canvas.h>

#include <QPainter>
#include <QWidget>
#include <utility>

namespace Panneau {

TDrawingRun::TDrawingRun(QWidget& control, TCanvas& canvas)
    : FControl(control)
    , FCanvas(canvas)
{
}

TDrawingRun::~TDrawingRun()
{
    End();
}

void TDrawingRun::Begin()
{
    FLayer.Prepare(FControl.rect(), FControl.devicePixelRatioF());
    FCanvas.Bind(FLayer.Image(), QRegion(FControl.rect()));
    FOpen = true;
    // Where the run draws is known only when it ends; the whole control
    // is asked for, which is one update request however much it draws.
    FControl.update();
}

void TDrawingRun::End()
{
    if (!FOpen)
        return;
    FPending |= FCanvas.TakeDrawnRect();
    FCanvas.Unbind();
    FOpen = false;
}

void TDrawingRun::PaintOver(QPainter& painter, const QRegion& region)
{
    End();
    const QRegion shown = region & FPending;
    if (shown.isEmpty())
        return;
    FLayer.CopyTo(painter, shown, QPoint());
    // Once all of it has been shown, a later paint draws the control
    // afresh, as it would over drawing made straight on a window. A part
    // not shown yet waits for the paint that the run asked for.
    if (!(QRegion(FPending) - region).isEmpty())
        return;
    FLayer.Clear(std::exchange(FPending, QRect()));
}

}
