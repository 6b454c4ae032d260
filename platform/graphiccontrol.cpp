#include <panneau/graphiccontrol.h>

#include "drawingrun.h"
#include "drawingsurface.h"
#include "windowpixels.h"
#include <panneau/dispatch.h>
#include <panneau/exceptions.h>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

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
    , FRun(std::make_unique<TDrawingRun>(*this, *FCanvas, *FSurface))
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

void TGraphicControl::TakeDirectSurface()
{
    if (!parentWidget())
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()).toStdString());
    FRun->Begin();
}

void TGraphicControl::PresentDrawing()
{
    FRun->Present();
}

void TGraphicControl::HoldPresentation()
{
    FRun->Hold();
}

void TGraphicControl::ReleasePresentation()
{
    FRun->Release();
}

bool TGraphicControl::event(QEvent* event)
{
    // The window's pixels that a run draws on are those under the control
    // where it stood when the run began.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::Show:
        FRun->Interrupt();
        break;
    default:
        break;
    }
    return TControl::event(event);
}

bool TGraphicControl::eventFilter(QObject* watched, QEvent* event)
{
    // The control watches the window that its drawing runs draw in.
    FRun->WindowEvent(watched, event);
    return TControl::eventFilter(watched, event);
}

void TGraphicControl::timerEvent(QTimerEvent* event)
{
    if (!FRun->PresentOnTimer(event))
        TControl::timerEvent(event);
}

void TGraphicControl::changeEvent(QEvent* event)
{
    // A run draws on the window the control sat in; out of it, the next
    // drawing has to ask again (and is refused without a parent window).
    if (event->type() == QEvent::ParentChange)
        FRun->Interrupt();
    TControl::changeEvent(event);
}

void TGraphicControl::paintEvent(QPaintEvent* event)
{
    const QRegion region = event->region() & rect();
    if (region.isEmpty())
        return;
    // A run outside a paint may still be open; it ends here, and what it
    // drew is presented later.
    FRun->Interrupt();
    if (!PaintIntoWindow(region))
        PaintThroughSurface(region);
}

bool TGraphicControl::PaintIntoWindow(const QRegion& region)
{
    // Qt paints the host's background under the control first, into the
    // window's backing store; Paint then draws straight over it there.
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
    SafeDispatch([&] {
        PaintBinding binding(FCanvas.get(), &view, region);
        Paint();
    });
    FCanvas->TakeDrawnRect();
    return true;
}

void TGraphicControl::PaintThroughSurface(const QRegion& region)
{
    FSurface->Prepare(rect(), devicePixelRatioF());
    FSurface->Clear(region);
    SafeDispatch([&] {
        PaintBinding binding(FCanvas.get(), FSurface->Image(), region);
        Paint();
    });
    // What Paint drew is copied to the screen right here, not by the presenter.
    FCanvas->TakeDrawnRect();
    QPainter painter(this);
    FSurface->CopyTo(painter, region, QPoint());
}
