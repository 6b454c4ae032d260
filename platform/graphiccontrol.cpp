#include <panneau/graphiccontrol.h>

#include "drawingrun_p.h"
#include "drawingsurface_p.h"
#include "windowpixels_p.h"
#include <panneau/dispatch.h>
#include <panneau/exceptions.h>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>

namespace Panneau {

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
    , FSurface(std::make_unique<TDrawingSurface>())
    , FRun(std::make_unique<TDrawingRun>(*this, *FCanvas))
{
}

TGraphicControl::~TGraphicControl()
{
    // The run lets go of the canvas while the control is whole.
    FRun.reset();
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
    FRun->Begin();
}

void TGraphicControl::PresentDrawing()
{
    if (testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    FRun->End();
    const QRect pending = FRun->Pending();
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
    if (FUnpainted.isEmpty()) {
        FPart = part;
        repaint(part);
        FPart = QRect();
    } else {
        repaint(FUnpainted | part);
    }
}

void TGraphicControl::InvalidateRect(const QRect& rectOnParent)
{
    TControl::InvalidateRect(rectOnParent);
    if (parentWidget() && isVisible())
        FUnpainted |= rectOnParent.translated(-pos()) & rect();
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
    if (watched == FWatched && event->type() == QEvent::UpdateRequest)
        PrepareForPaint();
    return TControl::eventFilter(watched, event);
}

void TGraphicControl::WatchWindow()
{
    QWidget* host = window();
    if (host == FWatched)
        return;
    if (FWatched)
        FWatched->removeEventFilter(this);
    FWatched = nullptr;
    if (host != this) {
        host->installEventFilter(this);
        FWatched = host;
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
    FUnpainted -= region;
    // The part alone can be drawn where nothing else in the control needs
    // painting and Qt laid nothing under it: an opaque control's pixels
    // stay in the window from one paint to the next.
    const bool part = !FPart.isEmpty() && region == QRegion(FPart) && testAttribute(Qt::WA_OpaquePaintEvent);
    FRun->End();
    if (PaintIntoWindow(region, part)) {
        FSurfaceCurrent = false;
    } else {
        PaintThroughSurface(region, part);
    }
    if (!FRun->Pending().isEmpty()) {
        QPainter painter(this);
        FRun->PaintOver(painter, region);
    }
}

bool TGraphicControl::PaintIntoWindow(const QRegion& region, bool part)
{
    // Inside a paint the window's backing store is the painter's device:
    // Qt has begun painting it, so its pixels are there to be written (and
    // it has painted the host's background under a control that is not
    // opaque). The canvas draws straight into them.
    QPoint redirection;
    QPaintDevice* device = redirected(&redirection);
    QWidget* host = window();
    QBackingStore* store = host->backingStore();
    if (!device || !store || device != store->paintDevice() || devicePixelRatioF() != 1)
        return false;
    const QPoint offset = -redirection;
    QImage view;
    if (offset != mapTo(host, QPoint(0, 0)) || !ShareWindowPixels(device, QRect(offset, size()), view))
        return false;
    const bool drawPart = part && KeepsPaintedPixels(device);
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
    const bool kept = FSurface->Prepare(rect(), devicePixelRatioF());
    // The surface holds the control's last picture if every paint since it
    // was made went through it and one of them covered the whole control.
    FSurfaceCurrent = (FSurfaceCurrent && kept) || region == QRegion(rect());
    const bool drawPart = part && FSurfaceCurrent;
    if (!drawPart)
        FSurface->Clear(region);
    SafeDispatch([&] {
        PaintBinding binding(FCanvas.get(), FSurface->Image(), region);
        if (drawPart)
            PaintPart();
        else
            Paint();
    });
    // What Paint drew is copied to the screen right here.
    FCanvas->TakeDrawnRect();
    QPainter painter(this);
    FSurface->CopyTo(painter, region, QPoint());
}

}
