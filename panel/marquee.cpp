#include <panneau/marquee.h>

#include <panneau/dispatch.h>
#include <panneau/marqueelayout.h>
#include <panneau/panneau.h>

#include <QEvent>
#include <QPointer>

#include <functional>

namespace {

// Drives a TPanneau. The panel is reached through a guarded pointer and a
// type check: a marquee owned by its panel is destroyed while the panel's
// QWidget part deletes its children, when the TPanneau part is already
// gone and must not be called.
class TPanneauTarget final : public QObject, public TMarqueeTarget
{
public:
    TPanneauTarget(TPanneau* panel, std::function<void()> resized)
        : FPanel(panel)
        , FResized(std::move(resized))
    {
        // The panel resizes whenever its counts change, so its resize
        // events tell the marquee when to lay the text out again.
        if (panel)
            panel->installEventFilter(this);
    }

    void BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override
    {
        TPanneau* panel = Panel();
        if (!panel)
            return;
        // Unbinding leaves alone a matrix that someone else bound since.
        if (!data && panel->Data() != FBound)
            return;
        panel->SetData(data, width, height);
        FBound = data;
    }

    void Step(TScrollDirection direction) override
    {
        if (TPanneau* panel = Panel())
            panel->ScrollData(direction);
    }

    int VisibleCols() const override
    {
        const TPanneau* panel = Panel();
        return panel ? panel->ColCount() : 0;
    }

    int VisibleRows() const override
    {
        const TPanneau* panel = Panel();
        return panel ? panel->RowCount() : 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == FPanel)
            FResized();
        return false;
    }

private:
    TPanneau* Panel() const { return qobject_cast<TPanneau*>(FPanel.data()); }

    QPointer<QObject> FPanel;
    std::function<void()> FResized;
    std::uint8_t* FBound { nullptr };
};

}

TMarquee::TMarquee(TPanneau* panel)
    : TMarquee(panel, panel)
{
}

TMarquee::TMarquee(TPanneau* panel, QObject* parent)
    : TMarquee(std::make_unique<TPanneauTarget>(panel, [this] { TargetResized(); }), parent)
{
}

TMarquee::TMarquee(std::unique_ptr<TMarqueeTarget> target, QObject* parent)
    : QObject(parent)
    , FTarget(std::move(target))
{
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(FInterval);
    connect(&FTimer, &QTimer::timeout, this, &TMarquee::Tick);
    // The blank matrix of the empty text, so that the target shows the
    // marquee's own bytes from the start.
    Relayout();
}

TMarquee::~TMarquee()
{
    FTarget->BindMatrix(nullptr, 0, 0);
}

bool TMarquee::IsStill(const TDotMatrix& rendered, int trailing, int cols) const
{
    const std::int64_t ink = rendered.Width() > 0 ? std::max(rendered.Width() - trailing, 0) : 0;
    return FMotion == StillWhenFits && ink <= cols;
}

// Lays out `rendered` for the target, binds the result, and only then lets
// the old matrix go. On failure nothing changes and the failure is
// reported.
bool TMarquee::Show(const TDotMatrix& rendered, int trailing)
{
    try {
        const int cols = FTarget->VisibleCols();
        const int rows = FTarget->VisibleRows();
        TMarqueeLayoutRequest request;
        request.Text = &rendered;
        request.Trailing = trailing;
        request.Cols = cols;
        request.Rows = rows;
        request.Direction = FDirection;
        request.Gap = FGap;
        request.Alignment = FAlignment;
        request.Still = IsStill(rendered, trailing, cols);
        TMarqueeLayout layout = LayOutMarquee(request);
        FTarget->BindMatrix(layout.Matrix.Data(), layout.Matrix.Width(), layout.Matrix.Height());
        FMatrix = std::move(layout.Matrix);
        FPassLength = layout.Period;
        FStepsIntoPass = 0;
        FLaidOutCols = cols;
        FLaidOutRows = rows;
    } catch (const std::exception& error) {
        Report(error.what());
        return false;
    }
    UpdateTimer();
    return true;
}

bool TMarquee::Relayout()
{
    return Show(FRendered, FFont.Spacing());
}

void TMarquee::TargetResized()
{
    if (FTarget->VisibleCols() != FLaidOutCols || FTarget->VisibleRows() != FLaidOutRows)
        Relayout();
}

void TMarquee::SetText(const QString& value)
{
    if (FText == value)
        return;
    TDotMatrix rendered;
    try {
        rendered = FFont.Render(value);
    } catch (const std::exception& error) {
        Report(error.what());
        return;
    }
    if (!Show(rendered, FFont.Spacing()))
        return;
    FRendered = std::move(rendered);
    FText = value;
    emit textChanged(FText);
}

void TMarquee::SetFont(const TDotFont& font)
{
    if (FFont == font)
        return;
    try {
        // The copy comes first: once the new matrix is bound, nothing that
        // could fail is left to do.
        TDotFont copy = font;
        TDotMatrix rendered = copy.Render(FText);
        if (!Show(rendered, copy.Spacing()))
            return;
        FFont = std::move(copy);
        FRendered = std::move(rendered);
    } catch (const std::exception& error) {
        Report(error.what());
    }
}

void TMarquee::SetInterval(int value)
{
    if (FInterval == value || value < 1)
        return;
    FInterval = value;
    FTimer.setInterval(value);
    emit intervalChanged(FInterval);
}

void TMarquee::SetDirection(TScrollDirection value)
{
    if (FDirection == value || value < 0 || value > 3)
        return;
    const bool sameAxis = (FDirection <= 1) == (value <= 1);
    const TScrollDirection old = FDirection;
    FDirection = value;
    if (sameAxis) {
        // The matrix serves both ways along an axis: the text turns back
        // where it stands, and its pass is counted from here.
        FStepsIntoPass = 0;
    } else if (!Relayout()) {
        FDirection = old;
        return;
    }
    emit directionChanged(FDirection);
}

void TMarquee::SetGap(int value)
{
    if (FGap == value || value < FullWidthGap)
        return;
    const int old = FGap;
    FGap = value;
    if (!Relayout()) {
        FGap = old;
        return;
    }
    emit gapChanged(FGap);
}

void TMarquee::SetAlignment(Qt::Alignment value)
{
    if (FAlignment == value)
        return;
    const Qt::Alignment old = FAlignment;
    FAlignment = value;
    if (!Relayout()) {
        FAlignment = old;
        return;
    }
    emit alignmentChanged(FAlignment);
}

void TMarquee::SetMotion(MotionMode value)
{
    if (FMotion == value)
        return;
    const MotionMode old = FMotion;
    FMotion = value;
    if (!Relayout()) {
        FMotion = old;
        return;
    }
    emit motionChanged(FMotion);
}

void TMarquee::Start()
{
    if (FRunning)
        return;
    FRunning = true;
    UpdateTimer();
    emit runningChanged(true);
}

void TMarquee::Stop()
{
    if (!FRunning)
        return;
    FRunning = false;
    UpdateTimer();
    emit runningChanged(false);
}

void TMarquee::UpdateTimer()
{
    const bool moving = FRunning && FPassLength > 0;
    if (moving && !FTimer.isActive())
        FTimer.start();
    else if (!moving)
        FTimer.stop();
}

void TMarquee::Tick()
{
    try {
        if (FTarget->VisibleCols() != FLaidOutCols || FTarget->VisibleRows() != FLaidOutRows) {
            Relayout();
            return;
        }
        if (FPassLength == 0)
            return;
        FTarget->Step(FDirection);
        if (++FStepsIntoPass >= FPassLength) {
            FStepsIntoPass = 0;
            emit passFinished();
        }
    } catch (const std::exception& error) {
        Fail(error.what());
    } catch (...) {
        Fail("unknown error");
    }
}

void TMarquee::Fail(const char* message)
{
    SafeDispatch([this] { Stop(); });
    Report(message);
}

void TMarquee::Report(const char* message)
{
    // The handlers of the signal are the caller's code: what they throw
    // goes to the application's error handler, not into the event loop.
    SafeDispatch([&] { emit errorOccurred(QString::fromUtf8(message)); });
}
