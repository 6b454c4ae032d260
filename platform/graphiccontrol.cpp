#include <panneau/graphiccontrol.h>

#include <panneau/dispatch.h>
#include <panneau/exceptions.h>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWindow>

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
{
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint()
{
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
}

void TGraphicControl::TakeDirectSurface()
{
    if (!parentWidget())
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()).toStdString());
    PrepareSurface();
    FCanvas->Bind(&FSurface, QRegion(rect()));
    SchedulePresent();
}

void TGraphicControl::SchedulePresent()
{
    if (!FPresentTimer.isActive())
        FPresentTimer.start(0, this);
}

void TGraphicControl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != FPresentTimer.timerId())
        return TControl::timerEvent(event);
    PresentSurface();
}

void TGraphicControl::ReleaseDirectSurface()
{
    FPendingPresent |= FCanvas->TakeDrawnRect();
    FCanvas->Unbind();
}

void TGraphicControl::PresentSurface()
{
    FPresentTimer.stop();
    ReleaseDirectSurface();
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
    const qreal scale = FSurface.devicePixelRatio();
    store->beginPaint(target);
    {
        QPainter painter(store->paintDevice());
        for (const QRect& r : visible)
            painter.drawImage(r.translated(offset), FSurface, DeviceRect(r, scale));
    }
    store->endPaint();
    store->flush(target, handle);
}

void TGraphicControl::changeEvent(QEvent* event)
{
    // A surface taken for drawing outside a paint belongs to the window the
    // control sat in; out of it, the next drawing has to ask again (and is
    // refused without a parent window).
    if (event->type() == QEvent::ParentChange)
        ReleaseDirectSurface();
    TControl::changeEvent(event);
}

void TGraphicControl::paintEvent(QPaintEvent* event)
{
    const QRegion region = event->region() & rect();
    if (region.isEmpty())
        return;
    // Drawing outside a paint request may still be waiting to be presented;
    // keep what it drew so that the presenter copies it later. The canvas
    // lets go of that surface before the surface may be resized.
    ReleaseDirectSurface();
    PrepareSurface();
    const qreal scale = FSurface.devicePixelRatio();
    {
        // Clear to transparent first: where Paint draws nothing, the host's
        // background, painted beneath the control, shows through.
        QPainter clearer(&FSurface);
        clearer.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            clearer.fillRect(r, Qt::transparent);
    }
    SafeDispatch([&] {
        PaintBinding binding(FCanvas.get(), &FSurface, region);
        Paint();
    });
    // What Paint drew is copied to the screen right here, not by the presenter.
    FCanvas->TakeDrawnRect();
    QPainter painter(this);
    for (const QRect& r : region)
        painter.drawImage(r, FSurface, DeviceRect(r, scale));
}
