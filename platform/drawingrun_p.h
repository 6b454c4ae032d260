#pragma once

#include "drawingsurface_p.h"

#include <QRect>
#include <QRegion>

class QPainter;
class QWidget;

namespace Panneau {

class TCanvas;

// A control's drawing outside a paint. A run begins at the first drawing
// operation: the canvas then draws onto a layer of the control's own and
// the control asks for a repaint, at whose paint the layer goes over what
// the control paints. Nothing is written into the window outside a paint:
// no platform plugin promises that a window's pixels exist there.
class TDrawingRun
{
public:
    TDrawingRun(QWidget& control, TCanvas& canvas);
    ~TDrawingRun();
    TDrawingRun(const TDrawingRun&) = delete;
    TDrawingRun& operator=(const TDrawingRun&) = delete;

    // Binds the canvas to the layer and asks for the control's next paint.
    void Begin();
    // Lets go of the canvas; what the run drew waits for the paint.
    void End();
    // Everything drawn since the last paint, in control coordinates.
    QRect Pending() const { return FPending; }
    // Ends the run and draws what it drew, inside `region`, with
    // `painter` (a painter on the control inside its paint); the layer is
    // clear again afterwards.
    void PaintOver(QPainter& painter, const QRegion& region);

private:
    QWidget& FControl;
    TCanvas& FCanvas;
    TDrawingSurface FLayer;
    bool FOpen { false };
    QRect FPending;
};

}
