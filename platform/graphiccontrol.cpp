#include <panneau/graphiccontrol.h>

#include <panneau/dispatch.h>
#include <panneau/exceptions.h>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWindow>

#include <cmath>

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

// Copies the surface's pixels under the logical rectangle `r` to the
// painter's device, the control lying at `offset` there. At a whole scale
// the logical rectangle is drawn, which is a 1:1 copy. At a fractional one
// a logical rectangle measures a fraction of device pixels, and drawing it
// would stretch the surface, doubling or dropping a row here and there:
// the device pixels are copied 1:1 instead, from where the control's
// logical position rounds to.
void DrawSurface(QPainter& painter, const QImage& surface, const QRect& r, QPoint offset)
{
    const qreal scale = surface.devicePixelRatio();
    const QRect source = DeviceRect(r, scale);
    if (scale == std::floor(scale)) {
        painter.drawImage(r.translated(offset), surface, source);
        return;
    }
    const QPoint origin = DeviceRect(QRect(offset, QSize(1, 1)), scale).topLeft();
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter.drawImage(QRectF(source.translated(origin)), surface, QRectF(source));
    painter.restore();
}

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

// Whether the canvas can write into `device` as it is: an image of opaque
// 32-bit pixels, one per logical pixel. The canvas draws opaque pixels
// only, which read the same as premultiplied ARGB there. A window with an
// alpha channel is left out: its backing store clears to transparent what
// is about to be painted, which drawing outside a paint would not cover.
bool IsPlainWindowImage(QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Image)
        return false;
    const auto* image = static_cast<const QImage*>(device);
    return image->format() == QImage::Format_RGB32 && image->devicePixelRatio() == 1;
}

// Makes `view` an image that shares the pixels of `area` of `device`, so
// that the canvas draws on them in the control's own coordinates. Fails
// where the device is not such an image or `area` does not lie wholly in it.
bool ShareWindowPixels(QPaintDevice* device, const QRect& area, QImage& view)
{
    if (!IsPlainWindowImage(device))
        return false;
    auto* image = static_cast<QImage*>(device);
    if (!image->rect().contains(area))
        return false;
    const qsizetype stride = image->bytesPerLine();
    uchar* const origin = image->bits() + area.top() * stride + qsizetype(area.left()) * 4;
    view = QImage(origin, area.width(), area.height(), stride, QImage::Format_ARGB32_Premultiplied);
    return true;
}

}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl()
{
    EndRun();
    if (FTargetHost)
        FTargetHost->removeEventFilter(this);
}

void TGraphicControl::Paint()
{
}

void TGraphicControl::TakeDirectSurface()
{
    if (!parentWidget())
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()).toStdString());
    if (!BeginWindowRun()) {
        PrepareSurface();
        FCanvas->Bind(&FSurface, QRegion(rect()));
        FRun = RunTarget::Surface;
    }
    // Drawing code that does not end its run itself has it presented on
    // the next turn of the event loop.
    if (FPresentingScopes == 0 && !FPresentTimer.isActive())
        FPresentTimer.start(0, this);
}

bool TGraphicControl::BeginWindowRun()
{
    QWidget* host = window();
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
    FCanvas->Bind(&FWindowView, FTarget.Visible);
    FRun = RunTarget::Window;
    return true;
}

bool TGraphicControl::AimAtWindow(QWidget* host)
{
    FTarget = WindowTarget();
    QBackingStore* store = host->backingStore();
    QWindow* handle = host->windowHandle();
    if (!store || !handle || devicePixelRatioF() != 1)
        return false;
    QPaintDevice* device = store->paintDevice();
    const QRegion visible = visibleRegion();
    const QPoint offset = mapTo(host, QPoint(0, 0));
    if (visible.isEmpty() || !ShareWindowPixels(device, QRect(offset, size()), FWindowView))
        return false;
    if (FTargetHost != host) {
        // What the previous window still waits for is dropped: the control
        // has left it, and Qt repaints the place it left.
        FPendingFlush = QRect();
        if (FTargetHost)
            FTargetHost->removeEventFilter(this);
        host->installEventFilter(this);
        FTargetHost = host;
    }
    FTarget = { true, store, handle, device, static_cast<QImage*>(device)->constBits(), offset, visible, visible.translated(offset) };
    return true;
}

bool TGraphicControl::eventFilter(QObject* watched, QEvent* event)
{
    // The window repaints when something in it has moved, shown, hidden
    // or changed its stacking, any of which may change the control's
    // visible part.
    if (watched == FTargetHost && event->type() == QEvent::UpdateRequest)
        FTarget.Valid = false;
    return TControl::eventFilter(watched, event);
}

void TGraphicControl::EndRun()
{
    if (FRun == RunTarget::None)
        return;
    const QRect drawn = FCanvas->TakeDrawnRect();
    FCanvas->Unbind();
    if (FRun == RunTarget::Surface) {
        FPendingPresent |= drawn;
    } else if (FTargetHost && FTargetHost->backingStore() == FTarget.Store) {
        FTarget.Store->endPaint();
        FPendingFlush |= drawn.translated(FTarget.Offset);
    }
    FRun = RunTarget::None;
}

void TGraphicControl::PresentDrawing()
{
    // Inside a paint the window is flushed by Qt once the paint is done;
    // flushing here would show the window half painted.
    if (testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    FPresentTimer.stop();
    EndRun();
    FlushWindow();
    PresentSurface();
}

void TGraphicControl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != FPresentTimer.timerId())
        return TControl::timerEvent(event);
    PresentDrawing();
}

void TGraphicControl::FlushWindow()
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

void TGraphicControl::PresentSurface()
{
    const QRect dirty = std::exchange(FPendingPresent, QRect()) & rect();
    if (dirty.isEmpty() || !isVisible())
        return;
    QWidget* host = window();
    QBackingStore* store = host->backingStore();
    QWindow* handle = host->windowHandle();
    if (!store || !handle || !handle->isExposed()) {
        update(dirty);
        return;
    }
    const QRegion visible = visibleRegion() & dirty;
    if (visible.isEmpty())
        return;
    const QPoint offset = mapTo(host, QPoint(0, 0));
    const QRegion target = visible.translated(offset);
    store->beginPaint(target);
    {
        QPainter painter(store->paintDevice());
        // Blending tests every pixel's alpha; where the control covered
        // the rectangle with opaque pixels a copy gives the same result.
        if (SurfaceIsOpaque(dirty))
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : visible)
            DrawSurface(painter, FSurface, r, offset);
    }
    store->endPaint();
    store->flush(target, handle);
}

bool TGraphicControl::SurfaceIsOpaque(const QRect& rect)
{
    if (FOpaque.contains(rect))
        return true;
    const QRect device = DeviceRect(rect, FSurface.devicePixelRatio()) & FSurface.rect();
    for (int y = device.top(); y <= device.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(FSurface.constScanLine(y)) + device.left();
        QRgb all = 0xFFFFFFFFu;
        for (int x = 0; x < device.width(); ++x)
            all &= row[x];
        if (qAlpha(all) != 0xFF)
            return false;
    }
    // Once opaque, a pixel stays so until a paint clears it: the canvas
    // draws nothing else.
    if (qint64(rect.width()) * rect.height() >= qint64(FOpaque.width()) * FOpaque.height())
        FOpaque = rect;
    return true;
}

void TGraphicControl::PrepareSurface()
{
    const qreal scale = devicePixelRatioF();
    const QSize deviceSize = DeviceRect(rect(), scale).size();
    if (FSurface.size() == deviceSize && FSurface.devicePixelRatio() == scale)
        return;
    FSurface = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    FSurface.setDevicePixelRatio(scale);
    FSurface.fill(Qt::transparent);
    FOpaque = QRect();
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
        EndRun();
        FTarget.Valid = false;
        break;
    default:
        break;
    }
    return TControl::event(event);
}

void TGraphicControl::changeEvent(QEvent* event)
{
    // A run draws on the window the control sat in; out of it, the next
    // drawing has to ask again (and is refused without a parent window).
    if (event->type() == QEvent::ParentChange) {
        EndRun();
        FTarget.Valid = false;
    }
    TControl::changeEvent(event);
}

void TGraphicControl::paintEvent(QPaintEvent* event)
{
    const QRegion region = event->region() & rect();
    if (region.isEmpty())
        return;
    // A run outside a paint may still be open; it ends here, and what it
    // drew is presented later.
    EndRun();
    FTarget.Valid = false;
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
    PrepareSurface();
    {
        // Clear to transparent first: where Paint draws nothing, the host's
        // background, painted beneath the control, shows through.
        QPainter clearer(&FSurface);
        clearer.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            clearer.fillRect(r, Qt::transparent);
    }
    if (region.intersects(FOpaque))
        FOpaque = QRect();
    SafeDispatch([&] {
        PaintBinding binding(FCanvas.get(), &FSurface, region);
        Paint();
    });
    // What Paint drew is copied to the screen right here, not by the presenter.
    FCanvas->TakeDrawnRect();
    QPainter painter(this);
    for (const QRect& r : region)
        DrawSurface(painter, FSurface, r, QPoint(0, 0));
}
