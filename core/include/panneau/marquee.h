#pragma once

#include <panneau/boarddriver.h>
#include <panneau/dotfont.h>
#include <panneau/bytematrix.h>
#include <panneau/matrixboard.h>
#include <panneau/scrolldirection.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Runs a line of text on a panel: it renders the text with a dot font,
// owns the matrix and a precise timer, binds the matrix to the panel and
// rotates it one step per tick, or, with a speed set, as far as the time
// since the text started calls for.
//
// The text enters at the edge it runs from (the right edge when it runs
// left) and runs on endlessly; passFinished() follows each whole pass, the
// text's length plus the gap. With motion StillWhenFits, a text that fits
// the panel stands still, placed by Alignment(). Every change (text, font,
// gap, alignment, motion, a direction across the other axis) makes a new
// matrix, binds it and only then frees the old one, and the new text
// starts its first pass. A failure (a text too long to hold, memory
// running out in a tick) never leaves the marquee as an exception: it is
// reported by errorOccurred(); a failed change keeps what was shown, and a
// failed tick stops the marquee.
//
// With reduceMotion on, for those whom moving text troubles, the text
// stands: one that fits the panel as a still text, a wider one a page at a
// time (a panel's width of it, left aligned), the next page after
// PagePause milliseconds, passFinished() after the last.
class TMarquee : public TBoardDriver
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(Panneau::ScrollDirection direction READ direction WRITE setDirection NOTIFY directionChanged)
    Q_PROPERTY(int gap READ gap WRITE setGap NOTIFY gapChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(MotionMode motion READ motion WRITE setMotion NOTIFY motionChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(int pagePause READ pagePause WRITE setPagePause NOTIFY pagePauseChanged)

public:
    enum MotionMode { AlwaysRun, StillWhenFits };
    Q_ENUM(MotionMode)

    // A gap as wide (or, running up or down, as high) as the panel: the
    // text leaves the panel before it comes in again.
    static constexpr int FullWidthGap = -1;

    // A marquee on a host's board (a TPanneau, a TDotMatrixItem), owned by
    // the host unless given another parent.
    template <class Host, class = Panneau::BoardOf<Host>>
    explicit TMarquee(Host* host) : TMarquee(makeMatrixBoard(host), host) {}
    template <class Host, class = Panneau::BoardOf<Host>>
    TMarquee(Host* host, QObject* parent) : TMarquee(makeMatrixBoard(host), parent) {}
    template <class Host, class = Panneau::BoardOf<Host>>
    explicit TMarquee(const QPointer<Host>& host) : TMarquee(host.data()) {}
    template <class Host, class = Panneau::BoardOf<Host>>
    TMarquee(const QPointer<Host>& host, QObject* parent) : TMarquee(host.data(), parent) {}
    // A marquee on any other board, which it owns.
    explicit TMarquee(std::unique_ptr<TMatrixBoard> target, QObject* parent = nullptr);
    // Unbinds its matrix from the board (from a panel only if the panel
    // still exists and still shows it).
    ~TMarquee() override;

    QString text() const { return FText; }
    void setText(const QString& value);
    // The standard font unless set.
    const TDotFont& font() const { return FFont; }
    void setFont(const TDotFont& font);
    // Milliseconds between two steps; values below 1 are ignored.
    int interval() const { return FInterval; }
    void setInterval(int value);
    // Spots per second. 0 (the default) makes one step per tick; with a
    // speed, the text stands where the time since it started its pass (or
    // since it was started, or the speed last changed) puts it, so a late
    // tick catches up and interval() only sets how often it is drawn.
    // Negative and non-finite values are ignored; reduceMotion overrides
    // it. The clock that a speed is measured by is setClock's.
    double speed() const { return FSpeed; }
    void setSpeed(double spotsPerSecond);
    // Codes outside 0 to 3 are ignored. Turning back along the same axis
    // keeps the text where it is; turning to the other axis starts it anew.
    // Until a direction is set, a text runs the way it reads: to the left,
    // or to the right when it reads right to left (IsRightToLeftText), and
    // direction() says which.
    Panneau::ScrollDirection direction() const { return FDirection; }
    void setDirection(Panneau::ScrollDirection value);
    // Blank columns between the end of the text and its next start (rows
    // when it runs up or down), or FullWidthGap (the default); values
    // below FullWidthGap are ignored.
    int gap() const { return FGap; }
    void setGap(int value);
    // Where a still text stands (left, centred, right) and where a running
    // one runs (top, centred, bottom on a panel taller than the font; left,
    // centred, right when it runs up or down). Default: left, centred.
    Qt::Alignment alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment value);
    MotionMode motion() const { return FMotion; }
    void setMotion(MotionMode value);
    // Off by default: the text runs as motion says.
    bool reduceMotion() const { return FReduceMotion; }
    void setReduceMotion(bool value);
    // How long each page stands with reduceMotion, in milliseconds, but
    // never less than a second (a sign's pages keep the same rule);
    // values below 1 are ignored.
    static constexpr int DefaultPagePause = 2000;
    int pagePause() const { return FPagePause; }
    void setPagePause(int value);
    // The page shown with reduceMotion, and how many there are (1 for a
    // text that fits or that runs).
    int page() const { return FPage; }
    int pageCount() const { return FPageCount; }

    // start() runs the timer, or resumes where stop() left the text. A
    // still text is running as well, with nothing to move. A board shows
    // one marquee or sign at a time: one made on a board that another
    // drives leaves the board alone until it is started (or ticked), and
    // then the other stops, with a warning.
    //
    // One frame now, as a tick of the timer makes it: one step, or with a
    // speed the steps due by the clock; with reduceMotion, the next page.
    void tick();
    // Lays the text out again if the target's size differs from the one it
    // was laid out for; hosts call it when they resize.
    void targetResized();

    // The matrix bound to the target, and the steps of one pass (0 while
    // the text stands still).
    const TByteMatrix& matrix() const { return FMatrix; }
    std::int32_t passLength() const { return FPassLength; }

    // "Marquee(0x...)", as QML names the type, for console.log.
    Q_INVOKABLE QString toString() const { return QStringLiteral("Marquee(0x%1)").arg(quintptr(this), 0, 16); }

signals:
    void textChanged(const QString& text);
    void intervalChanged(int interval);
    void speedChanged(double speed);
    void directionChanged(Panneau::ScrollDirection direction);
    void gapChanged(int gap);
    void alignmentChanged(Qt::Alignment alignment);
    void motionChanged(TMarquee::MotionMode motion);
    void reduceMotionChanged(bool reduceMotion);
    void pagePauseChanged(int pagePause);
    // The text has made one whole pass since it started (or since the last
    // pass, change of text or turn).
    void passFinished();

protected:
    void showOnBoard() override;
    void timerFired() override { tick(); }
    void runStarted() override;
    void clockSet() override { restartClock(); }

private:
    bool show(const TByteMatrix& rendered, int trailing, int page = 0);
    bool relayout();
    bool isStill(const TByteMatrix& rendered, int trailing, int cols) const;
    void updateTimer();
    // Counts the speed's steps from now on, the text staying where it is.
    void restartClock();
    void tickAtSpeed();

    TDotFont FFont { TDotFont::standard() };
    QString FText;
    TByteMatrix FRendered;
    TByteMatrix FMatrix;
    int FInterval { 50 };
    double FSpeed { 0 };
    // When the speed's count of steps began, and the steps made since.
    qint64 FClockStart { 0 };
    std::int64_t FStepsSinceClockStart { 0 };
    // Moves on with every restart of the clock: a tick that crossed
    // several passes sends no more passFinished() once a handler of the
    // signal has given the text a new start.
    std::uint64_t FClockRestarts { 0 };
    Panneau::ScrollDirection FDirection { Panneau::ScrollLeft };
    // Whether the direction was set, rather than taken from the text.
    bool FDirectionSet { false };
    int FGap { FullWidthGap };
    Qt::Alignment FAlignment { Qt::AlignLeft | Qt::AlignVCenter };
    MotionMode FMotion { AlwaysRun };
    bool FReduceMotion { false };
    int FPagePause { DefaultPagePause };
    int FPage { 0 };
    int FPageCount { 1 };
    std::int32_t FPassLength { 0 };
    std::int32_t FStepsIntoPass { 0 };
    // The target's size that the matrix was laid out for.
    int FLaidOutCols { 0 };
    int FLaidOutRows { 0 };
};
