#include <panneau/marquee.h>

#include "bytematrix_p.h"

#include "reducedmotion_p.h"

#include <panneau/marqueelayout.h>
#include <panneau/textdirection.h>

#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace Panneau;


TMarquee::TMarquee(std::unique_ptr<TMatrixBoard> board, QObject* parent)
    : TBoardDriver(std::move(board), "TMarquee: another marquee or a sign was started on the board; the marquee stops", parent)
{
    timer().setInterval(FInterval);
    target().onResized([this] { targetResized(); });
    relayout();
}

TMarquee::~TMarquee()
{
    releaseBoard();
}

void TMarquee::showOnBoard()
{
    target().bindMatrix(FMatrix.data(), FMatrix.width(), FMatrix.height());
    target().showText(FText);
}

namespace {

// The columns of a rendered text that show ink: all but its trailing blank.
std::int64_t InkWidth(const TByteMatrix& rendered, int trailing)
{
    return rendered.width() > 0 ? std::max(rendered.width() - trailing, 0) : 0;
}

}

bool TMarquee::isStill(const TByteMatrix& rendered, int trailing, int cols) const
{
    return FReduceMotion || (FMotion == StillWhenFits && InkWidth(rendered, trailing) <= cols);
}

// Lays out `rendered` for the target, binds the result, and only then lets
// the old matrix go. On failure nothing changes and the failure is
// reported.
bool TMarquee::show(const TByteMatrix& rendered, int trailing, int page)
{
    try {
        const int cols = target().visibleCols();
        const int rows = target().visibleRows();
        TMarqueeLayoutRequest request;
        request.Text = &rendered;
        request.Trailing = trailing;
        request.Cols = cols;
        request.Rows = rows;
        request.Direction = FDirection;
        request.Gap = FGap;
        request.Alignment = FAlignment;
        request.Still = isStill(rendered, trailing, cols);
        // A text wider than the panel stands a page at a time: its columns
        // from page x cols on, cut out and laid out as a still text.
        const std::int64_t ink = InkWidth(rendered, trailing);
        const int pages = FReduceMotion ? ReducedMotion::PageCount(ink, cols) : 1;
        page = pages > 1 ? page % pages : 0;
        TByteMatrix cut;
        if (pages > 1) {
            cut = AllocatedMatrix(std::int32_t(std::min<std::int64_t>(cols, ink - std::int64_t(page) * cols)), rendered.height());
            cut.paste(rendered, -page * cols, 0);
            request.Text = &cut;
            request.Trailing = 0;
            request.Alignment = (FAlignment & Qt::AlignVertical_Mask) | Qt::AlignLeft;
        }
        TMarqueeLayout layout = LayOutMarquee(request);
        if (holdsBoard())
            target().bindMatrix(layout.Matrix.data(), layout.Matrix.width(), layout.Matrix.height());
        FMatrix = std::move(layout.Matrix);
        FPassLength = layout.Period;
        FStepsIntoPass = 0;
        restartClock();
        FLaidOutCols = cols;
        FLaidOutRows = rows;
        FPage = page;
        FPageCount = pages;
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
        return false;
    }
    updateTimer();
    return true;
}

bool TMarquee::relayout()
{
    return show(FRendered, FFont.spacing());
}

void TMarquee::targetResized()
{
    if (target().visibleCols() != FLaidOutCols || target().visibleRows() != FLaidOutRows)
        relayout();
}

void TMarquee::setText(const QString& value)
{
    if (FText == value)
        return;
    TByteMatrix rendered = FFont.render(value);
    if (rendered.isNull()) {
        report(QStringLiteral("the text is too large to be shown"));
        return;
    }
    // A text runs the way it reads unless a direction was set; the
    // direction takes part in the layout, so it is settled first.
    const Panneau::ScrollDirection old = FDirection;
    if (!FDirectionSet)
        FDirection = IsRightToLeftText(value) ? Panneau::ScrollRight : Panneau::ScrollLeft;
    if (!show(rendered, FFont.spacing())) {
        FDirection = old;
        return;
    }
    FRendered = std::move(rendered);
    FText = value;
    if (holdsBoard())
        target().showText(FText);
    emit textChanged(FText);
    if (FDirection != old)
        emit directionChanged(FDirection);
}

void TMarquee::setFont(const TDotFont& font)
{
    if (FFont == font)
        return;
    try {
        // The copy comes first: once the new matrix is bound, nothing that
        // could fail is left to do.
        TDotFont copy = font;
        TByteMatrix rendered = copy.render(FText);
        if (rendered.isNull()) {
            report(QStringLiteral("the text is too large to be shown"));
            return;
        }
        if (!show(rendered, copy.spacing()))
            return;
        FFont = std::move(copy);
        FRendered = std::move(rendered);
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    }
}

void TMarquee::setInterval(int value)
{
    if (FInterval == value || value < 1)
        return;
    FInterval = value;
    updateTimer();
    emit intervalChanged(FInterval);
}

void TMarquee::setSpeed(double spotsPerSecond)
{
    if (FSpeed == spotsPerSecond || !std::isfinite(spotsPerSecond) || spotsPerSecond < 0)
        return;
    FSpeed = spotsPerSecond;
    // The new speed counts from here: measured from the start of the pass,
    // it would move the text by the time already run.
    restartClock();
    emit speedChanged(FSpeed);
}

void TMarquee::restartClock()
{
    FClockStart = now();
    FStepsSinceClockStart = 0;
    ++FClockRestarts;
}

void TMarquee::setDirection(Panneau::ScrollDirection value)
{
    if (value < 0 || value > 3)
        return;
    // Setting the direction it already runs in still fixes it: a text
    // set later no longer chooses.
    FDirectionSet = true;
    if (FDirection == value)
        return;
    const bool sameAxis = (FDirection <= 1) == (value <= 1);
    const Panneau::ScrollDirection old = FDirection;
    FDirection = value;
    if (sameAxis) {
        // The matrix serves both ways along an axis: the text turns back
        // where it stands, and its pass is counted from here.
        FStepsIntoPass = 0;
        restartClock();
    } else if (!relayout()) {
        FDirection = old;
        return;
    }
    emit directionChanged(FDirection);
}

void TMarquee::setGap(int value)
{
    if (FGap == value || value < FullWidthGap)
        return;
    const int old = FGap;
    FGap = value;
    if (!relayout()) {
        FGap = old;
        return;
    }
    emit gapChanged(FGap);
}

void TMarquee::setAlignment(Qt::Alignment value)
{
    if (FAlignment == value)
        return;
    const Qt::Alignment old = FAlignment;
    FAlignment = value;
    if (!relayout()) {
        FAlignment = old;
        return;
    }
    emit alignmentChanged(FAlignment);
}

void TMarquee::setMotion(MotionMode value)
{
    if (FMotion == value)
        return;
    const MotionMode old = FMotion;
    FMotion = value;
    if (!relayout()) {
        FMotion = old;
        return;
    }
    emit motionChanged(FMotion);
}

void TMarquee::setReduceMotion(bool value)
{
    if (FReduceMotion == value)
        return;
    FReduceMotion = value;
    if (!relayout()) {
        FReduceMotion = !value;
        return;
    }
    emit reduceMotionChanged(FReduceMotion);
}

void TMarquee::setPagePause(int value)
{
    if (FPagePause == value || value < 1)
        return;
    FPagePause = value;
    updateTimer();
    emit pagePauseChanged(FPagePause);
}

void TMarquee::runStarted()
{
    // The time it stood stopped does not count.
    restartClock();
    updateTimer();
}

void TMarquee::updateTimer()
{
    // Steps run at the interval, pages turn after their pause.
    const bool paging = FPageCount > 1;
    // Setting an active timer's interval restarts it: only when it changes.
    const int interval = paging ? ReducedMotion::PageMs(FPagePause) : FInterval;
    if (timer().interval() != interval)
        timer().setInterval(interval);
    const bool moving = isRunning() && (FPassLength > 0 || paging);
    if (moving && !timer().isActive())
        timer().start();
    else if (!moving)
        timer().stop();
}

void TMarquee::tick()
{
    try {
        takeBoard();
        if (target().visibleCols() != FLaidOutCols || target().visibleRows() != FLaidOutRows) {
            relayout();
            return;
        }
        if (FPageCount > 1) {
            const int next = (FPage + 1) % FPageCount;
            if (show(FRendered, FFont.spacing(), next) && next == 0)
                emit passFinished();
            return;
        }
        if (FPassLength == 0)
            return;
        if (FSpeed > 0) {
            tickAtSpeed();
            return;
        }
        target().step(FDirection);
        if (++FStepsIntoPass >= FPassLength) {
            FStepsIntoPass = 0;
            emit passFinished();
        }
    } catch (const std::exception& error) {
        fail(QString::fromUtf8(error.what()));
    } catch (...) {
        fail(QStringLiteral("unknown error"));
    }
}

void TMarquee::tickAtSpeed()
{
    // Far beyond any real run, and still safe to add a pass to.
    constexpr double MaxSteps = 1e18;
    const double position = std::floor(double(now() - FClockStart) * FSpeed / 1000.0);
    const std::int64_t due = std::int64_t(std::min(position, MaxSteps)) - FStepsSinceClockStart;
    if (due <= 0)
        return;
    // Whole passes leave the matrix as it was: only the rest is rotated.
    const std::int64_t into = FStepsIntoPass + due;
    if (const std::int32_t steps = std::int32_t(due % FPassLength))
        target().stepBy(FDirection, steps);
    FStepsSinceClockStart += due;
    FStepsIntoPass = std::int32_t(into % FPassLength);
    // Only a speed far past reading crosses more passes in a tick; that
    // many signals would hold up the event loop for nothing anyone sees.
    constexpr std::int64_t MaxPassesSignalled = 1000;
    const QPointer<TMarquee> alive(this);
    const std::uint64_t restarts = FClockRestarts;
    for (std::int64_t pass = std::min(into / FPassLength, MaxPassesSignalled); pass > 0 && alive && FClockRestarts == restarts; --pass)
        emit passFinished();
}
