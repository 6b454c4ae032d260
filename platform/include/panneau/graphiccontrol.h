#pragma once

#include <panneau/canvas.h>
#include <panneau/control.h>

#include <QRect>

#include <memory>

namespace Panneau {

class TControlCanvas;

// A control without a window of its own that draws itself through a
// canvas. Everything it draws reaches its window inside Qt's paint events,
// the one place where every platform plugin lets a window's pixels be
// written (on Wayland the window's buffer exists only there):
//
// - Paint draws the area being repainted.
// - RepaintPart repaints a rectangle at once (QWidget::repaint), with
//   PaintPart drawing only what changed there when the window still holds
//   the last paint's pixels, which an opaque control's window does unless
//   its store clears what it repaints.
// - Drawing on the canvas outside a paint goes onto a layer of the
//   control's own, shown over the control at its next paint: at once when
//   the drawing code calls PresentDrawing, else on the next turn of the
//   event loop.
//
// PreparePaint runs just before the window paints, outside any paint, for
// what must not happen inside one (resizing, setting values, signals).
class TGraphicControl : public TControl
{
    Q_OBJECT

public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    TCanvas* Canvas() const { return FCanvas.get(); }

    // Puts what was drawn on the canvas outside a paint on the screen now,
    // by repainting the control at once. The next drawing outside a paint
    // starts anew. Does nothing inside a paint or when nothing was drawn.
    void PresentDrawing();

protected:
    // Draws the control; the canvas is bound to the area being repainted.
    virtual void Paint();
    // Draws the part that RepaintPart asked for over the control's last
    // picture, which the window still holds; the canvas is bound to that
    // part. By default, Paint.
    virtual void PaintPart();
    // Runs before each paint of the control's window, outside the paint.
    virtual void PreparePaint() {}
    // Repaints `rect` now, so that it is on the screen when this returns.
    // Where the paint is of `rect` alone and the window still holds the
    // control's last picture there, PaintPart draws it; otherwise Paint.
    // Throws EInvalidOperation when the control has no parent window.
    void RepaintPart(const QRect& rect);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void InvalidateRect(const QRect& rectOnParent) override;

private:
    friend class TControlCanvas;
    struct TPaintState;

    // Called by the canvas at the first drawing operation outside a paint.
    void TakeDirectSurface();
    void WatchWindow();
    void PrepareForPaint();
    bool PaintIntoWindow(const QRegion& region, bool part);
    void PaintThroughSurface(const QRegion& region, bool part);

    std::unique_ptr<TCanvas> FCanvas;
    std::unique_ptr<TPaintState> FState;
};

}
