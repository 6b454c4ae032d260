#include "drawingrun.h"

#include "drawingsurface.h"
#include "windowpixels.h"
#include <panneau/canvas.h>

#include <QBackingStore>
#include <QPainter>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

TDrawingRun::TDrawingRun(QWidget& control, TCanvas& canvas, TDrawingSurface& surface)
    : FControl(control)
    , FCanvas(canvas)
    , FSurface(surface)
{
}

TDrawingRun::~TDrawingRun()
{
    End();
    if (FTargetHost)
        FTargetHost->removeEventFilter(&FControl);
}

void TDrawingRun::Begin()
{
    if (!BeginInWindow()) {
        FSurface.Prepare(FControl.rect(), FControl.devicePixelRatioF());
        FCanvas.Bind(FSurface.Image(), QRegion(FControl.rect()));
        FOpen = Place::Surface;
    }
    // Drawing code that does not end its run itself has it presented on
    // the next turn of the event loop.
    if (FHolds == 0 && !FPresentTimer.isActive())
        FPresentTimer.start(0, &FControl);
}

bool TDrawingRun::BeginInWindow()
{
    QWidget* host = FControl.window();
    const bool aimed = FTarget.Valid && host == FTargetHost && host->backingStore() == FTarget.Store
        && host->windowHandle() == FTarget.Handle;
    if (!aimed && !AimAtWindow(host))
        return false;
    if (!FTarget.Handle->isExposed())
        return false;
    // Between beginPaint and endPaint the store's pixels may be written:
    // beginPaint waits until the window system has stopped reading them,
    // and resizes the store if the window's size changed.
    QBackingStore* store = FTarget.Store;
    store->beginPaint(FTarget.Painted);
    if (store->paintDevice() != FTarget.Device || static_cast<QImage*>(FTarget.Device)->constBits() != FTarget.Bits) {
        if (!AimAtWindow(host)) {
            store->endPaint();
            return false;
        }
    }
    FCanvas.Bind(&FWindowView, FTarget.Visible);
    FOpen = Place::Window;
    return true;
}

bool TDrawingRun::AimAtWindow(QWidget* host)
{
    FTarget = WindowTarget();
    QBackingStore* store = host->backingStore();
    QWindow* handle = host->windowHandle();
    if (!store || !handle || FControl.devicePixelRatioF() != 1)
        return false;
    QPaintDevice* device = store->paintDevice();
    const QRegion visible = FControl.visibleRegion();
    const QPoint offset = FControl.mapTo(host, QPoint(0, 0));
    if (visible.isEmpty() || !ShareWindowPixels(device, QRect(offset, FControl.size()), FWindowView))
        return false;
    if (FTargetHost != host) {
        // What the previous window still waits for is dropped: the control
        // has left it, and Qt repaints the place it left.
        FPendingFlush = QRect();
        if (FTargetHost)
            FTargetHost->removeEventFilter(&FControl);
        host->installEventFilter(&FControl);
        FTargetHost = host;
    }
    FTarget = { true, store, handle, device, static_cast<QImage*>(device)->constBits(), offset, visible, visible.translated(offset) };
    return true;
}

void TDrawingRun::WindowEvent(QObject* watched, QEvent* event)
{
    // The window repaints when something in it has moved, shown, hidden
    // or changed its stacking, any of which may change the control's
    // visible part.
    if (watched == FTargetHost && event->type() == QEvent::UpdateRequest)
        FTarget.Valid = false;
}

void TDrawingRun::End()
{
    if (FOpen == Place::None)
        return;
    const QRect drawn = FCanvas.TakeDrawnRect();
    FCanvas.Unbind();
    if (FOpen == Place::Surface) {
        FPendingPresent |= drawn;
    } else if (FTargetHost && FTargetHost->backingStore() == FTarget.Store) {
        FTarget.Store->endPaint();
        FPendingFlush |= drawn.translated(FTarget.Offset);
    }
    FOpen = Place::None;
}

void TDrawingRun::Interrupt()
{
    End();
    FTarget.Valid = false;
}

void TDrawingRun::Release()
{
    if (--FHolds == 0)
        Present();
}

void TDrawingRun::Present()
{
    // Inside a paint the window is flushed by Qt once the paint is done;
    // flushing here would show the window half painted.
    if (FControl.testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    FPresentTimer.stop();
    End();
    FlushWindow();
    PresentSurface();
}

bool TDrawingRun::PresentOnTimer(QTimerEvent* event)
{
    if (event->timerId() != FPresentTimer.timerId())
        return false;
    Present();
    return true;
}

void TDrawingRun::FlushWindow()
{
    if (FPendingFlush.isEmpty())
        return;
    const QRect pending = std::exchange(FPendingFlush, QRect());
    QWidget* host = FTargetHost;
    if (!host)
        return;
    QBackingStore* store = host->backingStore();
    QWindow* handle = host->windowHandle();
    if (!store || !handle || !handle->isExposed())
        return;
    if (FFlushRegion.rectCount() != 1 || FFlushRegion.boundingRect() != pending)
        FFlushRegion = pending;
    store->flush(FFlushRegion, handle);
}

void TDrawingRun::PresentSurface()
{
    const QRect dirty = std::exchange(FPendingPresent, QRect()) & FControl.rect();
    if (dirty.isEmpty() || !FControl.isVisible())
        return;
    QWidget* host = FControl.window();
    QBackingStore* store = host->backingStore();
    QWindow* handle = host->windowHandle();
    if (!store || !handle || !handle->isExposed()) {
        FControl.update(dirty);
        return;
    }
    const QRegion visible = FControl.visibleRegion() & dirty;
    if (visible.isEmpty())
        return;
    const QPoint offset = FControl.mapTo(host, QPoint(0, 0));
    const QRegion target = visible.translated(offset);
    store->beginPaint(target);
    {
        QPainter painter(store->paintDevice());
        // Blending tests every pixel's alpha; where the control covered
        // the rectangle with opaque pixels a copy gives the same result.
        if (FSurface.IsOpaque(dirty))
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        FSurface.CopyTo(painter, visible, offset);
    }
    store->endPaint();
    store->flush(target, handle);
}
