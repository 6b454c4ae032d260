#include <panneau/exceptions.h>
#include <panneau/marquee.h>
#include <panneau/marqueelayout.h>
#include <panneau/matrixrotation.h>
#include <panneau/sign.h>
#include "kept_warnings.h"
#include "matrix_picture.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

// Every byte as its digit, so that the marquee's values show as they are.
Picture DigitsOf(const TByteMatrix& matrix)
{
    return PictureOf(matrix, '1');
}

TByteMatrix MatrixOf(const Picture& picture)
{
    TByteMatrix matrix(std::int32_t(picture.front().size()), std::int32_t(picture.size()));
    for (int r = 0; r < matrix.height(); ++r) {
        for (int c = 0; c < matrix.width(); ++c)
            matrix.set(c, r, picture[std::size_t(r)][std::size_t(c)] == '.' ? 0 : std::uint8_t(picture[std::size_t(r)][std::size_t(c)] - '0'));
    }
    return matrix;
}

constexpr Panneau::ScrollDirection Left = TPanneau::ScrollLeft, Right = TPanneau::ScrollRight, Up = TPanneau::ScrollUp, Down = TPanneau::ScrollDown;

struct LayoutCase
{
    const char* name;
    Picture text;
    std::int32_t trailing;
    std::int32_t cols, rows;
    std::uint8_t direction;
    std::int32_t gap;
    Qt::Alignment alignment;
    bool still;
    Picture expected;
    std::int32_t period;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class MarqueeLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(MarqueeLayout, PlacesTheTextForItsFirstPass)
{
    const LayoutCase& c = GetParam();
    const TByteMatrix text = MatrixOf(c.text);
    TMarqueeLayoutRequest request;
    request.Text = &text;
    request.Trailing = c.trailing;
    request.Cols = c.cols;
    request.Rows = c.rows;
    request.Direction = c.direction;
    request.Gap = c.gap;
    request.Alignment = c.alignment;
    request.Still = c.still;
    const TMarqueeLayout layout = LayOutMarquee(request);
    EXPECT_EQ(DigitsOf(layout.Matrix), c.expected);
    EXPECT_EQ(layout.Period, c.period);
}

const Qt::Alignment TopLeft = Qt::AlignLeft | Qt::AlignTop;

INSTANTIATE_TEST_SUITE_P(Cases, MarqueeLayout, ::testing::Values(
    // Running left, the text's first column lies just beyond the right edge.
    LayoutCase { "left, full gap: enters from the right", { "123" }, 0, 4, 1, Left, -1, TopLeft, false, { "....123" }, 7 },
    LayoutCase { "left, short gap: the last pass's end still shows", { "123" }, 0, 3, 1, Left, 2, TopLeft, false, { "3..12" }, 5 },
    // Running right, its last column lies just before the left edge, which
    // in a rotating matrix is the matrix's last column.
    LayoutCase { "right, short gap", { "123" }, 0, 3, 1, Right, 2, TopLeft, false, { "..123" }, 5 },
    LayoutCase { "gap 0 tiles the panel", { "123" }, 0, 7, 1, Left, 0, TopLeft, false, { "312312312" }, 3 },
    LayoutCase { "centred down a taller panel", { "123" }, 0, 4, 3, Left, -1, Qt::AlignVCenter, false, { ".......", "....123", "......." }, 7 },
    LayoutCase { "at the bottom of a taller panel", { "123" }, 0, 4, 3, Left, -1, Qt::AlignBottom, false, { ".......", ".......", "....123" }, 7 },
    LayoutCase { "up, right-aligned: enters from below", { "123" }, 0, 5, 2, Up, -1, Qt::AlignRight, false, { ".....", ".....", "..123" }, 3 },
    LayoutCase { "down, gap 1: its last row lies above the top", { "12", "34" }, 0, 2, 3, Down, 1, TopLeft, false, { "..", "12", "34" }, 3 },
    LayoutCase { "still, left", { "123" }, 0, 7, 1, Left, -1, Qt::AlignLeft, true, { "123...." }, 0 },
    LayoutCase { "still, centred", { "123" }, 0, 7, 1, Left, -1, Qt::AlignHCenter, true, { "..123.." }, 0 },
    LayoutCase { "still, right, trailing blank left out", { "120" }, 1, 5, 1, Left, -1, Qt::AlignRight, true, { "...12" }, 0 },
    LayoutCase { "still, centred without the trailing blank", { "120" }, 1, 5, 1, Left, -1, Qt::AlignHCenter, true, { ".12.." }, 0 },
    LayoutCase { "still, too wide and right-aligned: its end shows", { "12345" }, 0, 3, 1, Left, -1, Qt::AlignRight, true, { "345" }, 0 },
    LayoutCase { "no text: nothing runs", { "" }, 0, 3, 1, Left, -1, TopLeft, false, { "..." }, 0 }));

TEST(MarqueeLayoutLimits, AGapTooLargeForAMatrixIsRefused)
{
    const TByteMatrix text = MatrixOf({ "1" });
    TMarqueeLayoutRequest request;
    request.Text = &text;
    request.Cols = 10;
    request.Rows = 1;
    request.Gap = INT32_MAX;
    EXPECT_THROW(LayOutMarquee(request), EOutOfMemory);
}

// What a marquee did to its target, kept after the marquee is gone.
struct TargetLog
{
    int Cols { 10 };
    int Rows { 7 };
    bool FailSteps { false };
    std::uint8_t* Bound { nullptr };
    std::vector<Picture> Bindings;
    std::vector<std::uint8_t> Steps;
    // The steps of each frame made at once (stepBy), which are in Steps
    // too.
    std::vector<std::int32_t> Frames;
    // Each text the target was told it shows.
    std::vector<QString> Texts;
    // Set when a binding found the matrix bound before already changed or
    // freed: the marquee must let the old one go only after the new one is
    // bound. (A freed block shows under AddressSanitizer.)
    bool OldMatrixTouched { false };
};

class FakeTarget : public TMatrixBoard
{
public:
    explicit FakeTarget(std::shared_ptr<TargetLog> log) : FLog(std::move(log)) {}

    void bindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override
    {
        if (FLog->Bound && !FLastBytes.empty())
            FLog->OldMatrixTouched |= !std::equal(FLastBytes.begin(), FLastBytes.end(), FLog->Bound);
        FLog->Bound = data;
        TByteMatrix copy(width, height);
        if (data)
            std::copy(data, data + std::size_t(width) * std::size_t(height), copy.data());
        FLastBytes.assign(copy.data(), copy.data() + std::size_t(copy.width()) * copy.height());
        FLog->Bindings.push_back(DigitsOf(copy));
    }

    void step(Panneau::ScrollDirection direction) override
    {
        if (FLog->FailSteps)
            throw EOutOfMemory();
        FLog->Steps.push_back(direction);
    }

    void stepBy(Panneau::ScrollDirection direction, std::int32_t count) override
    {
        if (FLog->FailSteps)
            throw EOutOfMemory();
        FLog->Frames.push_back(count);
        FLog->Steps.insert(FLog->Steps.end(), std::size_t(count), direction);
    }

    int visibleCols() const override { return FLog->Cols; }
    int visibleRows() const override { return FLog->Rows; }
    void showText(const QString& text) noexcept override { FLog->Texts.push_back(text); }

private:
    std::shared_ptr<TargetLog> FLog;
    std::vector<std::uint8_t> FLastBytes;
};

class MarqueeOnFake : public ::testing::Test
{
protected:
    std::shared_ptr<TargetLog> log { std::make_shared<TargetLog>() };
    std::unique_ptr<TMarquee> marquee { std::make_unique<TMarquee>(std::make_unique<FakeTarget>(log)) };
};

TEST_F(MarqueeOnFake, BindsEachNewMatrixWholeBeforeLettingTheOldOneGo)
{
    // A blank matrix of the target's size from the start.
    ASSERT_EQ(log->Bindings.size(), 1u);
    EXPECT_EQ(log->Bindings[0], Picture(7, std::string(10, '.')));

    marquee->start();
    for (const char* text : { "AB", "XYZ", "" }) {
        marquee->setText(text);
        ASSERT_EQ(log->Bound, marquee->matrix().data()) << text;
        // The bytes it had when bound are the whole new layout.
        EXPECT_EQ(log->Bindings.back(), DigitsOf(marquee->matrix())) << text;
    }
    EXPECT_EQ(log->Bindings.size(), 4u);
    EXPECT_FALSE(log->OldMatrixTouched);
}

TEST_F(MarqueeOnFake, SignalsEachWholePass)
{
    marquee->setText("A");
    // One glyph of 6 columns and a gap as wide as the 10-column target.
    ASSERT_EQ(marquee->passLength(), 16);
    QSignalSpy passes(marquee.get(), &TMarquee::passFinished);
    for (int i = 0; i < 15; ++i)
        marquee->tick();
    EXPECT_EQ(passes.count(), 0);
    marquee->tick();
    EXPECT_EQ(passes.count(), 1);
    for (int i = 0; i < 16; ++i)
        marquee->tick();
    EXPECT_EQ(passes.count(), 2);
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t>(32, Left));
}

TEST_F(MarqueeOnFake, ATextThatFitsStandsStillWhereAligned)
{
    marquee->setMotion(TMarquee::StillWhenFits);
    marquee->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marquee->setText("I");
    EXPECT_EQ(marquee->passLength(), 0);
    EXPECT_EQ(log->Bindings.back(), (Picture {
        "..........",
        ".....11111",
        ".......1..",
        ".......1..",
        ".......1..",
        ".....11111",
        "..........",
    }));
    marquee->start();
    marquee->tick();
    EXPECT_TRUE(log->Steps.empty());
    // Two letters and their space take 11 columns of the 10: they run.
    marquee->setText("IT");
    EXPECT_EQ(marquee->passLength(), 12 + 10);
    marquee->tick();
    EXPECT_EQ(log->Steps.size(), 1u);
}

// With reduced motion a text never runs: one that fits stands where it is
// aligned, a wider one stands a panel's width at a time, turning to the
// next page after the pause; off again, it runs as before.
TEST_F(MarqueeOnFake, ReducedMotionStandsTheTextAPageAtATime)
{
    marquee->setText("IT");
    const Picture running = log->Bindings.back();
    const std::int32_t pass = marquee->passLength();
    QSignalSpy passes(marquee.get(), &TMarquee::passFinished);
    marquee->setReduceMotion(true);
    marquee->setPagePause(700);
    marquee->start();
    // "IT" is 11 columns of ink on 10: two pages, the second one column.
    EXPECT_EQ(marquee->passLength(), 0);
    ASSERT_EQ(marquee->pageCount(), 2);
    EXPECT_EQ(log->Bindings.back(), (Picture {
        "..........",
        "11111.1111",
        "..1.....1.",
        "..1.....1.",
        "..1.....1.",
        "11111...1.",
        "..........",
    }));
    marquee->tick();
    EXPECT_EQ(marquee->page(), 1);
    EXPECT_EQ(log->Bindings.back(), (Picture {
        "..........",
        "1.........",
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
    }));
    EXPECT_EQ(passes.count(), 0);
    marquee->tick();
    EXPECT_EQ(marquee->page(), 0);
    EXPECT_EQ(passes.count(), 1);
    EXPECT_TRUE(log->Steps.empty());

    // A text that fits stands still, aligned as a still text is.
    marquee->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marquee->setText("I");
    EXPECT_EQ(marquee->pageCount(), 1);
    EXPECT_EQ(log->Bindings.back()[1], ".....11111");
    marquee->tick();
    EXPECT_TRUE(log->Steps.empty());

    marquee->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    marquee->setText("IT");
    marquee->setReduceMotion(false);
    EXPECT_EQ(log->Bindings.back(), running);
    EXPECT_EQ(marquee->passLength(), pass);
    marquee->tick();
    EXPECT_EQ(log->Steps.size(), 1u);
}

// The page turns on the marquee's own timer after the pause, not at its
// step interval, and never sooner than a second, as a sign's pages do.
TEST_F(MarqueeOnFake, PagesTurnAfterThePause)
{
    marquee->setInterval(1);
    marquee->setReduceMotion(true);
    marquee->setPagePause(150);
    marquee->setText("IT");
    QElapsedTimer clock;
    clock.start();
    marquee->start();
    QTRY_COMPARE_WITH_TIMEOUT(marquee->page(), 1, 3000);
    EXPECT_GE(clock.elapsed(), 990);
    EXPECT_TRUE(log->Steps.empty());
}

// The target hears of each new message once, and of none on a step.
TEST_F(MarqueeOnFake, TellsTheTargetItsTextOncePerMessage)
{
    marquee->setText("AB");
    marquee->start();
    for (int i = 0; i < 20; ++i)
        marquee->tick();
    marquee->setText("XYZ");
    marquee->setGap(3);
    marquee.reset();
    EXPECT_EQ(log->Texts, (std::vector<QString> { "AB", "XYZ", "" }));
}

TEST_F(MarqueeOnFake, TurningBackKeepsTheTextTurningAcrossLaysItOutAgain)
{
    marquee->setText("HI");
    const std::size_t bindings = log->Bindings.size();
    QSignalSpy turned(marquee.get(), &TMarquee::directionChanged);
    marquee->setDirection(Right);
    EXPECT_EQ(log->Bindings.size(), bindings);
    marquee->setDirection(Up);
    EXPECT_EQ(log->Bindings.size(), bindings + 1);
    // Running up, a pass is the font's 7 rows and a gap of the target's 7.
    EXPECT_EQ(marquee->passLength(), 14);
    marquee->setDirection(Panneau::ScrollDirection(4));
    marquee->setDirection(Panneau::ScrollDirection(-1));
    marquee->setDirection(Panneau::ScrollDirection(258));
    EXPECT_EQ(marquee->direction(), Up);
    ASSERT_EQ(turned.count(), 2);
    EXPECT_EQ(turned[1][0].toInt(), Up);
    marquee->tick();
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t> { Up });
}

TEST_F(MarqueeOnFake, ARightToLeftTextRunsRightUntilADirectionIsSet)
{
    QSignalSpy turned(marquee.get(), &TMarquee::directionChanged);
    // Hebrew with a number in it reads right to left, and so runs right.
    marquee->setText(QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD 2024"));
    EXPECT_EQ(marquee->direction(), Right);
    ASSERT_EQ(turned.count(), 1);
    EXPECT_EQ(turned[0][0].toInt(), Right);
    marquee->tick();
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t> { Right });
    // A Latin text that begins a line of Hebrew reads left to right.
    marquee->setText(QString::fromUtf8("OPEN \u05E9\u05DC\u05D5\u05DD"));
    EXPECT_EQ(marquee->direction(), Left);
    // A direction once set, even the one it has, stays.
    marquee->setDirection(Left);
    marquee->setText(QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD"));
    EXPECT_EQ(marquee->direction(), Left);
    EXPECT_EQ(turned.count(), 2);
}

TEST_F(MarqueeOnFake, SettersSignalOnceAndIgnoreEqualOrInvalidValues)
{
    struct Property
    {
        const char* name;
        QVariant value;
        QVariant invalid;
    };
    const Property properties[] = {
        { "text", QString("SALE"), QVariant() },
        { "interval", 20, 0 },
        { "speed", 12.5, -1.0 },
        { "direction", QVariant::fromValue(TPanneau::ScrollDown), QVariant::fromValue(Panneau::ScrollDirection(9)) },
        { "gap", 4, -2 },
        { "alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignRight)), QVariant() },
        { "motion", QVariant::fromValue(TMarquee::StillWhenFits), QVariant() },
        { "running", true, QVariant() },
    };
    for (const Property& p : properties) {
        const QMetaProperty property = marquee->metaObject()->property(marquee->metaObject()->indexOfProperty(p.name));
        ASSERT_TRUE(property.hasNotifySignal()) << p.name;
        QSignalSpy changed(marquee.get(), property.notifySignal());
        EXPECT_TRUE(property.write(marquee.get(), p.value)) << p.name;
        EXPECT_EQ(property.read(marquee.get()), p.value) << p.name;
        EXPECT_EQ(changed.count(), 1) << p.name;
        property.write(marquee.get(), p.value);
        if (p.invalid.isValid())
            property.write(marquee.get(), p.invalid);
        EXPECT_EQ(property.read(marquee.get()), p.value) << p.name;
        EXPECT_EQ(changed.count(), 1) << p.name;
    }
}

// A marquee whose clock the test sets.
class MarqueeOnAClock : public MarqueeOnFake
{
protected:
    MarqueeOnAClock() { marquee->setClock([this] { return now; }); }

    void TickAt(qint64 ms)
    {
        now = ms;
        marquee->tick();
    }

    qint64 now { 0 };
};

struct SpeedCase
{
    const char* name;
    std::vector<qint64> ticks;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

std::vector<qint64> TicksEvery(qint64 ms, qint64 until)
{
    std::vector<qint64> ticks;
    for (qint64 t = ms; t < until; t += ms)
        ticks.push_back(t);
    ticks.push_back(until);
    return ticks;
}

class MarqueeSpeed : public MarqueeOnAClock, public ::testing::WithParamInterface<SpeedCase>
{
};

// At 100 spots a second the text has run 50 spots after 500 ms, however
// many ticks came in between, each tick one frame on the board.
TEST_P(MarqueeSpeed, RunsAsFarAsTheTimeCallsFor)
{
    marquee->setText("HELLO WORLD");
    ASSERT_GT(marquee->passLength(), 50);
    marquee->setSpeed(100);
    marquee->start();
    for (const qint64 t : GetParam().ticks)
        TickAt(t);
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t>(50, Left));
    EXPECT_EQ(std::accumulate(log->Frames.begin(), log->Frames.end(), 0), 50);
    EXPECT_LE(log->Frames.size(), GetParam().ticks.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, MarqueeSpeed, ::testing::Values(
    SpeedCase { "two ticks of 250 ms", { 250, 500 } },
    SpeedCase { "fifty ticks of 10 ms", TicksEvery(10, 500) },
    SpeedCase { "a late tick catches up", { 10, 20, 500 } },
    SpeedCase { "ticks shorter than a step", TicksEvery(3, 500) },
    SpeedCase { "a tick that finds the clock gone back", { 300, 200, 500 } }));

TEST_F(MarqueeOnAClock, WithoutASpeedEachTickIsOneStep)
{
    marquee->setText("HELLO WORLD");
    marquee->setSpeed(100);
    marquee->setSpeed(0);
    for (const double none : { std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
        marquee->setSpeed(none);
    EXPECT_EQ(marquee->speed(), 0);
    marquee->start();
    for (const qint64 t : { 500, 510, 2000 })
        TickAt(t);
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t>(3, Left));
    EXPECT_TRUE(log->Frames.empty());
}

// A tick may cross the end of a pass, or of many: each is signalled, and
// the board turns only by what is left beyond the whole passes.
TEST_F(MarqueeOnAClock, SignalsEachPassATickCrosses)
{
    marquee->setText("A");
    ASSERT_EQ(marquee->passLength(), 16);
    QSignalSpy passes(marquee.get(), &TMarquee::passFinished);
    marquee->setSpeed(100);
    marquee->start();
    const struct
    {
        qint64 at;
        int passes;
    } ticks[] = {
        { 150, 0 },
        { 170, 1 },
        // 33 steps from step 1 of the second pass: two ends crossed.
        { 500, 3 },
    };
    for (const auto& tick : ticks) {
        TickAt(tick.at);
        EXPECT_EQ(passes.count(), tick.passes) << tick.at;
    }
    // 1605 steps from step 2: a hundred passes, and 5 steps turned.
    marquee->setSpeed(1605);
    TickAt(1500);
    EXPECT_EQ(passes.count(), 103);
    EXPECT_EQ(log->Frames, (std::vector<std::int32_t> { 15, 2, 1, 5 }));
    // A speed far past reading signals a thousand passes, not 10^11.
    marquee->setSpeed(1.6e12);
    TickAt(2500);
    EXPECT_EQ(passes.count(), 1103);
    // A pass signalled to a handler that starts a new text ends the count:
    // the passes after it were the old text's.
    marquee->setSpeed(100);
    QObject::connect(marquee.get(), &TMarquee::passFinished, marquee.get(), [this] { marquee->setText("B"); });
    TickAt(3000);
    EXPECT_EQ(passes.count(), 1104);
}

// Stopped time does not count, nor the time run at another speed or
// before a new pass or clock; setClock(nullptr) brings back the steady
// clock.
TEST_F(MarqueeOnAClock, CountsTheTimeFromTheLatestRestart)
{
    marquee->setText("HELLO WORLD");
    marquee->setSpeed(100);
    marquee->start();
    TickAt(200);
    marquee->stop();
    now = 5000;
    marquee->start();
    TickAt(5100);
    EXPECT_EQ(log->Steps.size(), 30u);
    marquee->setSpeed(10);
    TickAt(6100);
    EXPECT_EQ(log->Steps.size(), 40u);
    marquee->setDirection(Right);
    TickAt(6200);
    marquee->setClock([] { return qint64(1) << 40; });
    marquee->tick();
    std::vector<std::uint8_t> expected(40, Left);
    expected.push_back(Right);
    EXPECT_EQ(log->Steps, expected);

    marquee->setSpeed(1000);
    marquee->setClock(nullptr);
    marquee->tick();
    const std::size_t before = log->Steps.size();
    QTest::qWait(50);
    marquee->tick();
    EXPECT_GE(log->Steps.size() - before, 40u);
}

// Pages stand as long as without a speed, one a tick; off again, the text
// runs at the speed from then on.
TEST_F(MarqueeOnAClock, ReducedMotionPaysNoHeedToTheSpeed)
{
    marquee->setSpeed(100);
    marquee->setReduceMotion(true);
    marquee->setText("IT");
    ASSERT_EQ(marquee->pageCount(), 2);
    EXPECT_EQ(marquee->passLength(), 0);
    marquee->start();
    TickAt(5000);
    EXPECT_EQ(marquee->page(), 1);
    TickAt(60000);
    EXPECT_EQ(marquee->page(), 0);
    // A text that fits stands, however long it is shown.
    marquee->setText("I");
    TickAt(120000);
    marquee->setText("IT");
    EXPECT_TRUE(log->Steps.empty());

    marquee->setReduceMotion(false);
    // 50 steps on a pass of 22: 6 into the third.
    ASSERT_EQ(marquee->passLength(), 22);
    TickAt(120500);
    EXPECT_EQ(log->Frames, std::vector<std::int32_t> { 6 });
}

TEST_F(MarqueeOnFake, AFailingTickStopsAndIsReportedNotThrown)
{
    marquee->setText("A");
    marquee->setInterval(1);
    log->FailSteps = true;
    QSignalSpy errors(marquee.get(), &TMarquee::errorOccurred);
    QSignalSpy running(marquee.get(), &TMarquee::runningChanged);
    marquee->start();
    // The failure comes from a timer tick in Qt's event loop.
    ASSERT_TRUE(errors.wait(1000));
    EXPECT_EQ(errors[0][0].toString(), "Out of memory");
    EXPECT_FALSE(marquee->isRunning());
    ASSERT_EQ(running.count(), 2);
    EXPECT_FALSE(running[1][0].toBool());
    QTest::qWait(20);
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(MarqueeOnFake, AFailingChangeKeepsWhatIsShown)
{
    marquee->setText("A");
    const std::uint8_t* shown = log->Bound;
    QSignalSpy errors(marquee.get(), &TMarquee::errorOccurred);
    QSignalSpy gaps(marquee.get(), &TMarquee::gapChanged);
    marquee->setGap(INT_MAX);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(gaps.count(), 0);
    EXPECT_EQ(marquee->gap(), TMarquee::FullWidthGap);
    EXPECT_EQ(log->Bound, shown);
    EXPECT_EQ(marquee->matrix().data(), shown);
}

TEST_F(MarqueeOnFake, ANewFontLaysTheTextOutAgain)
{
    marquee->setMotion(TMarquee::StillWhenFits);
    marquee->setText("ab");
    TDotFont font(2, 2, 1);
    font.addGlyph(U'A', { "##", "#." });
    font.addGlyph(U'B', { ".#", "##" });
    marquee->setFont(font);
    // Two rows of font, centred in the target's seven.
    EXPECT_EQ(log->Bindings.back(), (Picture {
        "..........",
        "..........",
        "11..1.....",
        "1..11.....",
        "..........",
        "..........",
        "..........",
    }));
    const std::size_t bindings = log->Bindings.size();
    marquee->setFont(font);
    EXPECT_EQ(log->Bindings.size(), bindings);
    EXPECT_TRUE(marquee->font() == font);
}

TEST_F(MarqueeOnFake, FollowsTheTargetsSize)
{
    marquee->setText("A");
    log->Cols = 20;
    marquee->targetResized();
    EXPECT_EQ(marquee->matrix().width(), 6 + 20);
    EXPECT_EQ(log->Bindings.back().front().size(), 26u);
    // A tick notices a change that nobody told of, and lays out first.
    log->Rows = 9;
    marquee->tick();
    EXPECT_EQ(marquee->matrix().height(), 9);
    EXPECT_TRUE(log->Steps.empty());
}

TEST_F(MarqueeOnFake, UnbindsWhenDestroyed)
{
    marquee->setText("A");
    marquee.reset();
    EXPECT_EQ(log->Bound, nullptr);
    EXPECT_EQ(log->Bindings.back(), Picture {});
}

// A panel of 12 x 7 spots of 2 x 2 pixels in a shown window.
class MarqueeOnPanel : public ::testing::Test
{
protected:
    MarqueeOnPanel()
    {
        panel->SetColCount(12);
        panel->SetRowCount(7);
        panel->SetParent(window.Widget());
        panel->SetLeft(5);
        panel->SetTop(5);
        window.Settle();
    }

    // The spots as the screen shows them: '#' lit, '.' unlit.
    Picture Spots() const
    {
        window.Settle();
        const QImage screen = window.Screen();
        const QRgb lit = ColorToRgb(panel->SpotColor()) & 0xFFFFFF;
        Picture rows;
        for (int r = 0; r < panel->RowCount(); ++r) {
            std::string row;
            for (int c = 0; c < panel->ColCount(); ++c) {
                const QPoint centre = panel->geometry().topLeft() + QPoint(c * 3 + 1, r * 3 + 1);
                row += (screen.pixel(centre) & 0xFFFFFF) == lit ? '#' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The matrix as the panel shows it: its first 12 columns and 7 rows.
    Picture Shown(const TByteMatrix& matrix) const
    {
        Picture rows;
        for (const std::string& row : PictureOf(matrix)) {
            std::string shown = row.substr(0, std::size_t(panel->ColCount()));
            for (char& c : shown)
                c = c == '.' ? '.' : '#';
            rows.push_back(shown);
        }
        rows.resize(std::size_t(panel->RowCount()));
        return rows;
    }

    HostWindow window;
    QPointer<TPanneau> panel { new TPanneau(nullptr) };
};

TEST_F(MarqueeOnPanel, RunsPassAfterPassOnTheScreen)
{
    auto* marquee = new TMarquee(panel);
    marquee->setText("HI");
    marquee->setInterval(1);
    QSignalSpy passes(marquee, &TMarquee::passFinished);
    marquee->start();
    // 12 columns of text and a 12-column gap make a pass of 24 ticks.
    ASSERT_EQ(marquee->passLength(), 24);
    for (int i = 0; i < 2 && passes.count() < 2; ++i)
        passes.wait(2000);
    EXPECT_GE(passes.count(), 2);
    marquee->stop();
    EXPECT_EQ(panel->Data(), marquee->matrix().data());
    EXPECT_EQ(panel->DataWidth(), 24);
    // Stopped where it was: the screen shows the matrix as it now stands.
    // Spots drawn by the ticks and the presentations must settle first.
    panel->Invalidate();
    EXPECT_EQ(Spots(), Shown(marquee->matrix()));
}

// Assistive technology reads the running text as the panel's name, told
// anew when the message changes and never on a step; a text the program
// sets comes first.
TEST_F(MarqueeOnPanel, TellsAssistiveTechnologyTheRunningText)
{
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(panel.data());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString());

    auto* marquee = new TMarquee(panel);
    QSignalSpy changes(panel.data(), &TPanneau::accessibleTextChanged);
    marquee->setText("HELLO");
    EXPECT_EQ(accessible->text(QAccessible::Name), "HELLO");
    marquee->start();
    for (int i = 0; i < 30; ++i)
        marquee->tick();
    EXPECT_EQ(changes.count(), 1);
    marquee->setText("BYE");
    EXPECT_EQ(accessible->text(QAccessible::Name), "BYE");
    EXPECT_EQ(accessible->text(QAccessible::Value), "BYE");
    EXPECT_EQ(changes.count(), 2);

    panel->setAccessibleText("Platform 4: the 10:15 to Lyon");
    EXPECT_EQ(accessible->text(QAccessible::Name), "Platform 4: the 10:15 to Lyon");
    marquee->setText("LATE");
    EXPECT_EQ(accessible->text(QAccessible::Name), "Platform 4: the 10:15 to Lyon");
    EXPECT_EQ(changes.count(), 3);
    panel->setAccessibleText(QString());
    EXPECT_EQ(accessible->text(QAccessible::Name), "LATE");
    delete marquee;
    EXPECT_EQ(accessible->text(QAccessible::Name), QString());
}

// The steps of one tick at speed show on the screen as if made one a tick.
TEST_F(MarqueeOnPanel, ATickAtSpeedShowsAllItsSteps)
{
    auto* marquee = new TMarquee(panel);
    qint64 now = 0;
    marquee->setClock([&now] { return now; });
    marquee->setText("HI");
    TByteMatrix expected = marquee->matrix();
    for (int i = 0; i < 7; ++i)
        RotateMatrix(expected.data(), expected.width(), expected.height(), Left);
    marquee->setSpeed(100);
    // Drawn before the tick: the text still beyond the right edge.
    EXPECT_EQ(Spots(), Picture(7, std::string(12, '.')));
    now = 70;
    marquee->tick();
    EXPECT_EQ(DigitsOf(marquee->matrix()), DigitsOf(expected));
    EXPECT_EQ(Spots(), Shown(expected));
    delete marquee;
}

TEST_F(MarqueeOnPanel, AStillTextIsDrawnWhereItIsAligned)
{
    auto* marquee = new TMarquee(panel);
    marquee->setMotion(TMarquee::StillWhenFits);
    marquee->setAlignment(Qt::AlignHCenter);
    marquee->setText("T");
    marquee->start();
    EXPECT_EQ(Spots(), (Picture {
        "............",
        "...#####....",
        ".....#......",
        ".....#......",
        ".....#......",
        ".....#......",
        "............",
    }));
}

TEST_F(MarqueeOnPanel, ANewTextWhileRunningStartsItsFirstPass)
{
    auto* marquee = new TMarquee(panel);
    marquee->setText("OLD TEXT");
    marquee->start();
    for (int i = 0; i < 30; ++i)
        marquee->tick();
    QSignalSpy passes(marquee, &TMarquee::passFinished);
    marquee->setText("NEW");
    EXPECT_TRUE(marquee->isRunning());
    EXPECT_EQ(panel->Data(), marquee->matrix().data());
    EXPECT_EQ(panel->DataWidth(), 18 + 12);
    // It enters from the right: the panel is blank, and one tick brings in
    // the N's first column.
    EXPECT_EQ(Spots(), Picture(7, std::string(12, '.')));
    marquee->stop();
    marquee->tick();
    EXPECT_EQ(Spots(), (Picture {
        "............",
        "...........#",
        "...........#",
        "...........#",
        "...........#",
        "...........#",
        "............",
    }));
    for (int i = 1; i < 30; ++i)
        marquee->tick();
    EXPECT_EQ(passes.count(), 1);
}

TEST_F(MarqueeOnPanel, FollowsThePanelsColumns)
{
    auto* marquee = new TMarquee(panel);
    marquee->setText("A");
    panel->SetColCount(20);
    EXPECT_EQ(marquee->matrix().width(), 6 + 20);
    EXPECT_EQ(panel->DataWidth(), 26);
    EXPECT_EQ(panel->Data(), marquee->matrix().data());
}

TEST_F(MarqueeOnPanel, UnbindsOnlyItsOwnMatrixWhenDestroyed)
{
    auto* marquee = new TMarquee(panel);
    marquee->setText("A");
    delete marquee;
    EXPECT_EQ(panel->Data(), nullptr);

    marquee = new TMarquee(panel);
    marquee->setText("B");
    std::uint8_t mine[12 * 7] = {};
    panel->SetData(mine, 12, 7);
    delete marquee;
    EXPECT_EQ(panel->Data(), mine);
    panel->SetData(nullptr, 0, 0);
}

TEST_F(MarqueeOnPanel, SurvivesItsPanel)
{
    // Owned by the panel: destroyed with it, while the panel's QWidget part
    // is still being torn down.
    QPointer<TMarquee> owned = new TMarquee(panel);
    owned->setText("A");
    owned->start();

    // Owned elsewhere: outlives the panel and ticks on nothing.
    TMarquee outliving(panel, nullptr);
    outliving.setText("B");
    outliving.start();
    delete panel;
    EXPECT_TRUE(owned.isNull());
    EXPECT_FALSE(outliving.isRunning());
    outliving.tick();
    outliving.setText("C");
    EXPECT_TRUE(outliving.matrix().isEmpty());
}

// A sign that outlives its board stops, saying so once, and a frame made
// then touches nothing.
TEST_F(MarqueeOnPanel, ASignWhoseBoardWentIsNotRunning)
{
    TSign sign(panel.data());
    TSignMessage message;
    message.setText("SIGN");
    sign.queue(0, message);
    sign.start();
    QSignalSpy stopped(&sign, &TSign::runningChanged);
    delete panel;
    EXPECT_FALSE(sign.isRunning());
    EXPECT_EQ(stopped.count(), 1);
    sign.step();
    EXPECT_FALSE(sign.isRunning());
}

}

// A board shows one driver at a time. Making a marquee on a board that a
// running sign drives leaves the sign alone; starting it stops the sign,
// with a warning, and starting the sign again stops the marquee.
TEST_F(MarqueeOnPanel, OneDriverAtATimeAndOnlyStartingTakesTheBoard)
{
    TSign sign(panel.data());
    TSignMessage message;
    message.setText("SIGN");
    sign.queue(0, message);
    sign.start();
    const std::uint8_t* const signBoard = sign.frame().data();
    ASSERT_EQ(panel->Data(), signBoard);

    auto* marquee = new TMarquee(panel);
    marquee->setText("HI");
    EXPECT_EQ(panel->Data(), signBoard);
    EXPECT_TRUE(sign.isRunning());

    {
        KeptWarnings warnings;
        marquee->start();
        EXPECT_EQ(KeptWarnings::Lines().size(), 1) << qPrintable(KeptWarnings::Lines().join('\n'));
    }
    EXPECT_FALSE(sign.isRunning());
    EXPECT_EQ(panel->Data(), marquee->matrix().data());

    {
        KeptWarnings warnings;
        sign.start();
        ASSERT_EQ(KeptWarnings::Lines().size(), 1);
        EXPECT_TRUE(KeptWarnings::Lines()[0].startsWith("TMarquee:")) << qPrintable(KeptWarnings::Lines()[0]);
    }
    EXPECT_FALSE(marquee->isRunning());
    EXPECT_EQ(panel->Data(), sign.frame().data());
    // The marquee that yielded leaves the sign's matrix bound when it goes.
    delete marquee;
    EXPECT_EQ(panel->Data(), sign.frame().data());
}
