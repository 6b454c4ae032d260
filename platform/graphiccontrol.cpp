#include <panneau/graphiccontrol.h>

#include "drawingrun_p.h"
#include "drawingsurface_p.h"
#include "windowpixels_p.h"
#include <panneau/dispatch.h>
#include <panneau/exceptions.h>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

namespace Panneau {

struct TGraphicControl::TPaintState
{
    TPaintState(QWidget& control, TCanvas& canvas) : Run(control, canvas) {}

    // Painted on where the window's pixels cannot be written directly (a
    // device pixel ratio other than 1, a device that is not an image).
    TDrawingSurface Surface;
    // Whether Surface holds the control's whole last picture, so that a
    // part can be drawn over it.
    bool SurfaceCurrent { false };
    // Drawing outside a paint, waiting for the next one.
    TDrawingRun Run;
    // The part that the repaint under way asked for.
    QRect Part;
    // Asked to be repainted and not painted yet, in control coordinates:
    // a repaint of a part takes it along, since Qt folds the request of
    // an opaque control into its parent's, where a part's repaint does
    // not find it.
    QRegion Unpainted;
    // The window whose update requests precede the control's paints.
    QPointer<QWidget> Watched;
    // The window's pixels under the control, as the last paint shared them.
    QImage WindowView;
};

class TControlCanvas : public TCanvas
{
public:
    explicit TControlCanvas(TGraphicControl* control) : FControl(control) {}

protected:
    void RequireSurface() override { FControl->TakeDirectSurface(); }

private:
    TGraphicControl* FControl;
};

namespace {

// Unbinds the canvas however the paint ends.
class PaintBinding
{
public:
    PaintBinding(TCanvas* canvas, QImage* surface, const QRegion& clip) : FCanvas(canvas)
    {
        FCanvas->Bind(surface, clip);
    }
    ~PaintBinding() { FCanvas->Unbind(); }
    PaintBinding(const PaintBinding&) = delete;
    PaintBinding& operator=(const PaintBinding&) = delete;

private:
    TCanvas* FCanvas;
};

}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
    , FState(std::make_unique<TPaintState>(*this, *FCanvas))
{
}

TGraphicControl::~TGraphicControl()
{
    // The run lets go of the canvas while the control is whole.
    FState.reset();
}

void TGraphicControl::Paint()
{
}

void TGraphicControl::PaintPart()
{
    Paint();
}

void TGraphicControl::TakeDirectSurface()
{
    if (!parentWidget())
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()).toStdString());
    WatchWindow();
    FState->Run.Begin();
}

void TGraphicControl::PresentDrawing()
{
    if (testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    FState->Run.End();
    const QRect pending = FState->Run.Pending();
    if (!pending.isEmpty())
        repaint(pending);
}

void TGraphicControl::RepaintPart(const QRect& rect)
{
    const QRect part = rect & this->rect();
    if (part.isEmpty())
        return;
    if (!parentWidget())
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()).toStdString());
    // Inside a paint Qt would not paint again; the paint under way draws
    // the control as it stands.
    if (testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    if (FState->Unpainted.isEmpty()) {
        FState->Part = part;
        repaint(part);
        FState->Part = QRect();
    } else {
        repaint(FState->Unpainted | part);
    }
}

void TGraphicControl::InvalidateRect(const QRect& rectOnParent)
{
    TControl::InvalidateRect(rectOnParent);
    if (parentWidget() && isVisible())
        FState->Unpainted |= rectOnParent.translated(-pos()) & rect();
}

bool TGraphicControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
        // The control is a window of its own.
        PrepareForPaint();
        break;
    case QEvent::Show:
    case QEvent::ParentChange:
        WatchWindow();
        break;
    default:
        break;
    }
    return TControl::event(event);
}

bool TGraphicControl::eventFilter(QObject* watched, QEvent* event)
{
    // Qt paints a window's widgets when the window handles its update
    // request, a repaint() included: just before, the control may still
    // resize or change.
    if (watched == FState->Watched && event->type() == QEvent::UpdateRequest)
        PrepareForPaint();
    return TControl::eventFilter(watched, event);
}

void TGraphicControl::WatchWindow()
{
    QWidget* host = window();
    if (host == FState->Watched)
        return;
    if (FState->Watched)
        FState->Watched->removeEventFilter(this);
    FState->Watched = nullptr;
    if (host != this) {
        host->installEventFilter(this);
        FState->Watched = host;
    }
}

void TGraphicControl::PrepareForPaint()
{
    SafeDispatch([&] { PreparePaint(); });
}

void TGraphicControl::paintEvent(QPaintEvent* event)
{
    // A window the control was moved into with one of its ancestors is
    // watched from the next paint on.
    WatchWindow();
    const QRegion region = event->region() & rect();
    if (region.isEmpty())
        return;
    FState->Unpainted -= region;
    // The part alone can be drawn where nothing else in the control needs
    // painting and Qt laid nothing under it: an opaque control's pixels
    // stay in the window from one paint to the next.
    const bool part = !FState->Part.isEmpty() && region.rectCount() == 1 && region.boundingRect() == FState->Part
        && testAttribute(Qt::WA_OpaquePaintEvent);
    FState->Run.End();
    if (PaintIntoWindow(region, part)) {
        FState->SurfaceCurrent = false;
    } else {
        PaintThroughSurface(region, part);
    }
    if (!FState->Run.Pending().isEmpty()) {
        QPainter painter(this);
        FState->Run.PaintOver(painter, region);
    }
}

bool TGraphicControl::PaintIntoWindow(const QRegion& region, bool part)
{
    // Inside a paint the window's backing store is the painter's device:
    // Qt has begun painting it, so its pixels are there to be written (and
    // it has painted the host's background under a control that is not
    // opaque). The canvas draws straight into them. The store's image
    // carries the window's device pixel ratio, which ShareWindowPixels
    // holds to 1.
    QPoint redirection;
    QPaintDevice* device = redirected(&redirection);
    QWidget* host = window();
    QBackingStore* store = host->backingStore();
    if (!device || !store || device != store->paintDevice())
        return false;
    const QPoint offset = -redirection;
    QImage& view = FState->WindowView;
    if (offset != mapTo(host, QPoint(0, 0)) || !ShareWindowPixels(device, QRect(offset, size()), view))
        return false;
    const bool drawPart = part && KeepsPaintedPixels(device, FState->Part.topLeft() + offset);
    SafeDispatch([&] {
        PaintBinding binding(FCanvas.get(), &view, region);
        if (drawPart)
            PaintPart();
        else
            Paint();
    });
    FCanvas->TakeDrawnRect();
    return true;
}

void TGraphicControl::PaintThroughSurface(const QRegion& region, bool part)
{
    const bool kept = FState->Surface.Prepare(rect(), devicePixelRatioF());
    // The surface holds the control's last picture if every paint since it
    // was made went through it and one of them covered the whole control.
    FState->SurfaceCurrent = (FState->SurfaceCurrent && kept) || region == QRegion(rect());
    const bool drawPart = part && FState->SurfaceCurrent;
    if (!drawPart)
        FState->Surface.Clear(region);
    SafeDispatch([&] {
        PaintBinding binding(FCanvas.get(), FState->Surface.Image(), region);
        if (drawPart)
            PaintPart();
        else
            Paint();
    });
    // What Paint drew is copied to the screen right here.
    FCanvas->TakeDrawnRect();
    QPainter painter(this);
    FState->Surface.CopyTo(painter, region, QPoint());
}

}
