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
    for (int r = 0; r < matrix.Height(); ++r) {
        for (int c = 0; c < matrix.Width(); ++c)
            matrix.Set(c, r, picture[std::size_t(r)][std::size_t(c)] == '.' ? 0 : std::uint8_t(picture[std::size_t(r)][std::size_t(c)] - '0'));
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
    // The steps of each frame made at once (StepBy), which are in Steps
    // too.
    std::vector<std::int32_t> Frames;
    // Each text the target was told it shows.
    std::vector<QString> Texts;
    // Set when a binding found the matrix bound before already changed or
    // freed: the marquee must let the old one go only after the new one is
    // bound. (A freed block shows under AddressSanitizer.)
    bool OldMatrixTouched { false };
};

class FakeTarget : public TMarqueeTarget
{
public:
    explicit FakeTarget(std::shared_ptr<TargetLog> log) : FLog(std::move(log)) {}

    void BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override
    {
        if (FLog->Bound && !FLastBytes.empty())
            FLog->OldMatrixTouched |= !std::equal(FLastBytes.begin(), FLastBytes.end(), FLog->Bound);
        FLog->Bound = data;
        TByteMatrix copy(width, height);
        if (data)
            std::copy(data, data + std::size_t(width) * std::size_t(height), copy.Data());
        FLastBytes.assign(copy.Data(), copy.Data() + std::size_t(copy.Width()) * copy.Height());
        FLog->Bindings.push_back(DigitsOf(copy));
    }

    void Step(Panneau::ScrollDirection direction) override
    {
        if (FLog->FailSteps)
            throw EOutOfMemory();
        FLog->Steps.push_back(direction);
    }

    void StepBy(Panneau::ScrollDirection direction, std::int32_t count) override
    {
        if (FLog->FailSteps)
            throw EOutOfMemory();
        FLog->Frames.push_back(count);
        FLog->Steps.insert(FLog->Steps.end(), std::size_t(count), direction);
    }

    int VisibleCols() const override { return FLog->Cols; }
    int VisibleRows() const override { return FLog->Rows; }
    void ShowText(const QString& text) noexcept override { FLog->Texts.push_back(text); }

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

    marquee->Start();
    for (const char* text : { "AB", "XYZ", "" }) {
        marquee->SetText(text);
        ASSERT_EQ(log->Bound, marquee->Matrix().Data()) << text;
        // The bytes it had when bound are the whole new layout.
        EXPECT_EQ(log->Bindings.back(), DigitsOf(marquee->Matrix())) << text;
    }
    EXPECT_EQ(log->Bindings.size(), 4u);
    EXPECT_FALSE(log->OldMatrixTouched);
}

TEST_F(MarqueeOnFake, SignalsEachWholePass)
{
    marquee->SetText("A");
    // One glyph of 6 columns and a gap as wide as the 10-column target.
    ASSERT_EQ(marquee->PassLength(), 16);
    QSignalSpy passes(marquee.get(), &TMarquee::passFinished);
    for (int i = 0; i < 15; ++i)
        marquee->Tick();
    EXPECT_EQ(passes.count(), 0);
    marquee->Tick();
    EXPECT_EQ(passes.count(), 1);
    for (int i = 0; i < 16; ++i)
        marquee->Tick();
    EXPECT_EQ(passes.count(), 2);
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t>(32, Left));
}

TEST_F(MarqueeOnFake, ATextThatFitsStandsStillWhereAligned)
{
    marquee->SetMotion(TMarquee::StillWhenFits);
    marquee->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marquee->SetText("I");
    EXPECT_EQ(marquee->PassLength(), 0);
    EXPECT_EQ(log->Bindings.back(), (Picture {
        "..........",
        ".....11111",
        ".......1..",
        ".......1..",
        ".......1..",
        ".....11111",
        "..........",
    }));
    marquee->Start();
    marquee->Tick();
    EXPECT_TRUE(log->Steps.empty());
    // Two letters and their space take 11 columns of the 10: they run.
    marquee->SetText("IT");
    EXPECT_EQ(marquee->PassLength(), 12 + 10);
    marquee->Tick();
    EXPECT_EQ(log->Steps.size(), 1u);
}

// With reduced motion a text never runs: one that fits stands where it is
// aligned, a wider one stands a panel's width at a time, turning to the
// next page after the pause; off again, it runs as before.
TEST_F(MarqueeOnFake, ReducedMotionStandsTheTextAPageAtATime)
{
    marquee->SetText("IT");
    const Picture running = log->Bindings.back();
    const std::int32_t pass = marquee->PassLength();
    QSignalSpy passes(marquee.get(), &TMarquee::passFinished);
    marquee->SetReduceMotion(true);
    marquee->SetPagePause(700);
    marquee->Start();
    // "IT" is 11 columns of ink on 10: two pages, the second one column.
    EXPECT_EQ(marquee->PassLength(), 0);
    ASSERT_EQ(marquee->PageCount(), 2);
    EXPECT_EQ(log->Bindings.back(), (Picture {
        "..........",
        "11111.1111",
        "..1.....1.",
        "..1.....1.",
        "..1.....1.",
        "11111...1.",
        "..........",
    }));
    marquee->Tick();
    EXPECT_EQ(marquee->Page(), 1);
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
    marquee->Tick();
    EXPECT_EQ(marquee->Page(), 0);
    EXPECT_EQ(passes.count(), 1);
    EXPECT_TRUE(log->Steps.empty());

    // A text that fits stands still, aligned as a still text is.
    marquee->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marquee->SetText("I");
    EXPECT_EQ(marquee->PageCount(), 1);
    EXPECT_EQ(log->Bindings.back()[1], ".....11111");
    marquee->Tick();
    EXPECT_TRUE(log->Steps.empty());

    marquee->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    marquee->SetText("IT");
    marquee->SetReduceMotion(false);
    EXPECT_EQ(log->Bindings.back(), running);
    EXPECT_EQ(marquee->PassLength(), pass);
    marquee->Tick();
    EXPECT_EQ(log->Steps.size(), 1u);
}

// The page turns on the marquee's own timer after the pause, not at its
// step interval, and never sooner than a second, as a sign's pages do.
TEST_F(MarqueeOnFake, PagesTurnAfterThePause)
{
    marquee->SetInterval(1);
    marquee->SetReduceMotion(true);
    marquee->SetPagePause(150);
    marquee->SetText("IT");
    QElapsedTimer clock;
    clock.start();
    marquee->Start();
    QTRY_COMPARE_WITH_TIMEOUT(marquee->Page(), 1, 3000);
    EXPECT_GE(clock.elapsed(), 990);
    EXPECT_TRUE(log->Steps.empty());
}

// The target hears of each new message once, and of none on a step.
TEST_F(MarqueeOnFake, TellsTheTargetItsTextOncePerMessage)
{
    marquee->SetText("AB");
    marquee->Start();
    for (int i = 0; i < 20; ++i)
        marquee->Tick();
    marquee->SetText("XYZ");
    marquee->SetGap(3);
    marquee.reset();
    EXPECT_EQ(log->Texts, (std::vector<QString> { "AB", "XYZ", "" }));
}

TEST_F(MarqueeOnFake, TurningBackKeepsTheTextTurningAcrossLaysItOutAgain)
{
    marquee->SetText("HI");
    const std::size_t bindings = log->Bindings.size();
    QSignalSpy turned(marquee.get(), &TMarquee::directionChanged);
    marquee->SetDirection(Right);
    EXPECT_EQ(log->Bindings.size(), bindings);
    marquee->SetDirection(Up);
    EXPECT_EQ(log->Bindings.size(), bindings + 1);
    // Running up, a pass is the font's 7 rows and a gap of the target's 7.
    EXPECT_EQ(marquee->PassLength(), 14);
    marquee->SetDirection(Panneau::ScrollDirection(4));
    marquee->setDirection(Panneau::ScrollDirection(-1));
    marquee->setDirection(Panneau::ScrollDirection(258));
    EXPECT_EQ(marquee->Direction(), Up);
    ASSERT_EQ(turned.count(), 2);
    EXPECT_EQ(turned[1][0].toInt(), Up);
    marquee->Tick();
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t> { Up });
}

TEST_F(MarqueeOnFake, ARightToLeftTextRunsRightUntilADirectionIsSet)
{
    QSignalSpy turned(marquee.get(), &TMarquee::directionChanged);
    // Hebrew with a number in it reads right to left, and so runs right.
    marquee->SetText(QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD 2024"));
    EXPECT_EQ(marquee->Direction(), Right);
    ASSERT_EQ(turned.count(), 1);
    EXPECT_EQ(turned[0][0].toInt(), Right);
    marquee->Tick();
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t> { Right });
    // A Latin text that begins a line of Hebrew reads left to right.
    marquee->SetText(QString::fromUtf8("OPEN \u05E9\u05DC\u05D5\u05DD"));
    EXPECT_EQ(marquee->Direction(), Left);
    // A direction once set, even the one it has, stays.
    marquee->SetDirection(Left);
    marquee->SetText(QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD"));
    EXPECT_EQ(marquee->Direction(), Left);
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
    MarqueeOnAClock() { marquee->SetClock([this] { return now; }); }

    void TickAt(qint64 ms)
    {
        now = ms;
        marquee->Tick();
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
    marquee->SetText("HELLO WORLD");
    ASSERT_GT(marquee->PassLength(), 50);
    marquee->SetSpeed(100);
    marquee->Start();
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
    marquee->SetText("HELLO WORLD");
    marquee->SetSpeed(100);
    marquee->SetSpeed(0);
    for (const double none : { std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
        marquee->SetSpeed(none);
    EXPECT_EQ(marquee->Speed(), 0);
    marquee->Start();
    for (const qint64 t : { 500, 510, 2000 })
        TickAt(t);
    EXPECT_EQ(log->Steps, std::vector<std::uint8_t>(3, Left));
    EXPECT_TRUE(log->Frames.empty());
}

// A tick may cross the end of a pass, or of many: each is signalled, and
// the board turns only by what is left beyond the whole passes.
TEST_F(MarqueeOnAClock, SignalsEachPassATickCrosses)
{
    marquee->SetText("A");
    ASSERT_EQ(marquee->PassLength(), 16);
    QSignalSpy passes(marquee.get(), &TMarquee::passFinished);
    marquee->SetSpeed(100);
    marquee->Start();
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
    marquee->SetSpeed(1605);
    TickAt(1500);
    EXPECT_EQ(passes.count(), 103);
    EXPECT_EQ(log->Frames, (std::vector<std::int32_t> { 15, 2, 1, 5 }));
    // A speed far past reading signals a thousand passes, not 10^11.
    marquee->SetSpeed(1.6e12);
    TickAt(2500);
    EXPECT_EQ(passes.count(), 1103);
    // A pass signalled to a handler that starts a new text ends the count:
    // the passes after it were the old text's.
    marquee->SetSpeed(100);
    QObject::connect(marquee.get(), &TMarquee::passFinished, marquee.get(), [this] { marquee->SetText("B"); });
    TickAt(3000);
    EXPECT_EQ(passes.count(), 1104);
}

// Stopped time does not count, nor the time run at another speed or
// before a new pass or clock; SetClock(nullptr) brings back the steady
// clock.
TEST_F(MarqueeOnAClock, CountsTheTimeFromTheLatestRestart)
{
    marquee->SetText("HELLO WORLD");
    marquee->SetSpeed(100);
    marquee->Start();
    TickAt(200);
    marquee->Stop();
    now = 5000;
    marquee->Start();
    TickAt(5100);
    EXPECT_EQ(log->Steps.size(), 30u);
    marquee->SetSpeed(10);
    TickAt(6100);
    EXPECT_EQ(log->Steps.size(), 40u);
    marquee->SetDirection(Right);
    TickAt(6200);
    marquee->SetClock([] { return qint64(1) << 40; });
    marquee->Tick();
    std::vector<std::uint8_t> expected(40, Left);
    expected.push_back(Right);
    EXPECT_EQ(log->Steps, expected);

    marquee->SetSpeed(1000);
    marquee->SetClock(nullptr);
    marquee->Tick();
    const std::size_t before = log->Steps.size();
    QTest::qWait(50);
    marquee->Tick();
    EXPECT_GE(log->Steps.size() - before, 40u);
}

// Pages stand as long as without a speed, one a tick; off again, the text
// runs at the speed from then on.
TEST_F(MarqueeOnAClock, ReducedMotionPaysNoHeedToTheSpeed)
{
    marquee->SetSpeed(100);
    marquee->SetReduceMotion(true);
    marquee->SetText("IT");
    ASSERT_EQ(marquee->PageCount(), 2);
    EXPECT_EQ(marquee->PassLength(), 0);
    marquee->Start();
    TickAt(5000);
    EXPECT_EQ(marquee->Page(), 1);
    TickAt(60000);
    EXPECT_EQ(marquee->Page(), 0);
    // A text that fits stands, however long it is shown.
    marquee->SetText("I");
    TickAt(120000);
    marquee->SetText("IT");
    EXPECT_TRUE(log->Steps.empty());

    marquee->SetReduceMotion(false);
    // 50 steps on a pass of 22: 6 into the third.
    ASSERT_EQ(marquee->PassLength(), 22);
    TickAt(120500);
    EXPECT_EQ(log->Frames, std::vector<std::int32_t> { 6 });
}

TEST_F(MarqueeOnFake, AFailingTickStopsAndIsReportedNotThrown)
{
    marquee->SetText("A");
    marquee->SetInterval(1);
    log->FailSteps = true;
    QSignalSpy errors(marquee.get(), &TMarquee::errorOccurred);
    QSignalSpy running(marquee.get(), &TMarquee::runningChanged);
    marquee->Start();
    // The failure comes from a timer tick in Qt's event loop.
    ASSERT_TRUE(errors.wait(1000));
    EXPECT_EQ(errors[0][0].toString(), "Out of memory");
    EXPECT_FALSE(marquee->IsRunning());
    ASSERT_EQ(running.count(), 2);
    EXPECT_FALSE(running[1][0].toBool());
    QTest::qWait(20);
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(MarqueeOnFake, AFailingChangeKeepsWhatIsShown)
{
    marquee->SetText("A");
    const std::uint8_t* shown = log->Bound;
    QSignalSpy errors(marquee.get(), &TMarquee::errorOccurred);
    QSignalSpy gaps(marquee.get(), &TMarquee::gapChanged);
    marquee->SetGap(INT_MAX);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(gaps.count(), 0);
    EXPECT_EQ(marquee->Gap(), TMarquee::FullWidthGap);
    EXPECT_EQ(log->Bound, shown);
    EXPECT_EQ(marquee->Matrix().Data(), shown);
}

TEST_F(MarqueeOnFake, ANewFontLaysTheTextOutAgain)
{
    marquee->SetMotion(TMarquee::StillWhenFits);
    marquee->SetText("ab");
    TDotFont font(2, 2, 1);
    font.AddGlyph(U'A', { "##", "#." });
    font.AddGlyph(U'B', { ".#", "##" });
    marquee->SetFont(font);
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
    marquee->SetFont(font);
    EXPECT_EQ(log->Bindings.size(), bindings);
    EXPECT_TRUE(marquee->Font() == font);
}

TEST_F(MarqueeOnFake, FollowsTheTargetsSize)
{
    marquee->SetText("A");
    log->Cols = 20;
    marquee->TargetResized();
    EXPECT_EQ(marquee->Matrix().Width(), 6 + 20);
    EXPECT_EQ(log->Bindings.back().front().size(), 26u);
    // A tick notices a change that nobody told of, and lays out first.
    log->Rows = 9;
    marquee->Tick();
    EXPECT_EQ(marquee->Matrix().Height(), 9);
    EXPECT_TRUE(log->Steps.empty());
}

TEST_F(MarqueeOnFake, UnbindsWhenDestroyed)
{
    marquee->SetText("A");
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
    marquee->SetText("HI");
    marquee->SetInterval(1);
    QSignalSpy passes(marquee, &TMarquee::passFinished);
    marquee->Start();
    // 12 columns of text and a 12-column gap make a pass of 24 ticks.
    ASSERT_EQ(marquee->PassLength(), 24);
    for (int i = 0; i < 2 && passes.count() < 2; ++i)
        passes.wait(2000);
    EXPECT_GE(passes.count(), 2);
    marquee->Stop();
    EXPECT_EQ(panel->Data(), marquee->Matrix().Data());
    EXPECT_EQ(panel->DataWidth(), 24);
    // Stopped where it was: the screen shows the matrix as it now stands.
    // Spots drawn by the ticks and the presentations must settle first.
    panel->Invalidate();
    EXPECT_EQ(Spots(), Shown(marquee->Matrix()));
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
    marquee->SetText("HELLO");
    EXPECT_EQ(accessible->text(QAccessible::Name), "HELLO");
    marquee->Start();
    for (int i = 0; i < 30; ++i)
        marquee->Tick();
    EXPECT_EQ(changes.count(), 1);
    marquee->SetText("BYE");
    EXPECT_EQ(accessible->text(QAccessible::Name), "BYE");
    EXPECT_EQ(accessible->text(QAccessible::Value), "BYE");
    EXPECT_EQ(changes.count(), 2);

    panel->setAccessibleText("Platform 4: the 10:15 to Lyon");
    EXPECT_EQ(accessible->text(QAccessible::Name), "Platform 4: the 10:15 to Lyon");
    marquee->SetText("LATE");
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
    marquee->SetClock([&now] { return now; });
    marquee->SetText("HI");
    TByteMatrix expected = marquee->Matrix();
    for (int i = 0; i < 7; ++i)
        RotateMatrix(expected.Data(), expected.Width(), expected.Height(), Left);
    marquee->SetSpeed(100);
    // Drawn before the tick: the text still beyond the right edge.
    EXPECT_EQ(Spots(), Picture(7, std::string(12, '.')));
    now = 70;
    marquee->Tick();
    EXPECT_EQ(DigitsOf(marquee->Matrix()), DigitsOf(expected));
    EXPECT_EQ(Spots(), Shown(expected));
    delete marquee;
}

TEST_F(MarqueeOnPanel, AStillTextIsDrawnWhereItIsAligned)
{
    auto* marquee = new TMarquee(panel);
    marquee->SetMotion(TMarquee::StillWhenFits);
    marquee->SetAlignment(Qt::AlignHCenter);
    marquee->SetText("T");
    marquee->Start();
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
    marquee->SetText("OLD TEXT");
    marquee->Start();
    for (int i = 0; i < 30; ++i)
        marquee->Tick();
    QSignalSpy passes(marquee, &TMarquee::passFinished);
    marquee->SetText("NEW");
    EXPECT_TRUE(marquee->IsRunning());
    EXPECT_EQ(panel->Data(), marquee->Matrix().Data());
    EXPECT_EQ(panel->DataWidth(), 18 + 12);
    // It enters from the right: the panel is blank, and one tick brings in
    // the N's first column.
    EXPECT_EQ(Spots(), Picture(7, std::string(12, '.')));
    marquee->Stop();
    marquee->Tick();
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
        marquee->Tick();
    EXPECT_EQ(passes.count(), 1);
}

TEST_F(MarqueeOnPanel, FollowsThePanelsColumns)
{
    auto* marquee = new TMarquee(panel);
    marquee->SetText("A");
    panel->SetColCount(20);
    EXPECT_EQ(marquee->Matrix().Width(), 6 + 20);
    EXPECT_EQ(panel->DataWidth(), 26);
    EXPECT_EQ(panel->Data(), marquee->Matrix().Data());
}

TEST_F(MarqueeOnPanel, UnbindsOnlyItsOwnMatrixWhenDestroyed)
{
    auto* marquee = new TMarquee(panel);
    marquee->SetText("A");
    delete marquee;
    EXPECT_EQ(panel->Data(), nullptr);

    marquee = new TMarquee(panel);
    marquee->SetText("B");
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
    owned->SetText("A");
    owned->Start();

    // Owned elsewhere: outlives the panel and ticks on nothing.
    TMarquee outliving(panel, nullptr);
    outliving.SetText("B");
    outliving.Start();
    delete panel;
    EXPECT_TRUE(owned.isNull());
    EXPECT_FALSE(outliving.IsRunning());
    outliving.Tick();
    outliving.SetText("C");
    EXPECT_TRUE(outliving.Matrix().IsEmpty());
}

// A sign that outlives its board stops, saying so once, and a frame made
// then touches nothing.
TEST_F(MarqueeOnPanel, ASignWhoseBoardWentIsNotRunning)
{
    TSign sign(panel.data());
    TSignMessage message;
    message.SetText("SIGN");
    sign.Queue(0, message);
    sign.Start();
    QSignalSpy stopped(&sign, &TSign::runningChanged);
    delete panel;
    EXPECT_FALSE(sign.IsRunning());
    EXPECT_EQ(stopped.count(), 1);
    sign.Step();
    EXPECT_FALSE(sign.IsRunning());
}

}

// A board shows one driver at a time. Making a marquee on a board that a
// running sign drives leaves the sign alone; starting it stops the sign,
// with a warning, and starting the sign again stops the marquee.
TEST_F(MarqueeOnPanel, OneDriverAtATimeAndOnlyStartingTakesTheBoard)
{
    TSign sign(panel.data());
    TSignMessage message;
    message.SetText("SIGN");
    sign.Queue(0, message);
    sign.Start();
    const std::uint8_t* const signBoard = sign.Board().Data();
    ASSERT_EQ(panel->Data(), signBoard);

    auto* marquee = new TMarquee(panel);
    marquee->SetText("HI");
    EXPECT_EQ(panel->Data(), signBoard);
    EXPECT_TRUE(sign.IsRunning());

    {
        KeptWarnings warnings;
        marquee->Start();
        EXPECT_EQ(KeptWarnings::Lines().size(), 1) << qPrintable(KeptWarnings::Lines().join('\n'));
    }
    EXPECT_FALSE(sign.IsRunning());
    EXPECT_EQ(panel->Data(), marquee->Matrix().Data());

    {
        KeptWarnings warnings;
        sign.Start();
        ASSERT_EQ(KeptWarnings::Lines().size(), 1);
        EXPECT_TRUE(KeptWarnings::Lines()[0].startsWith("TMarquee:")) << qPrintable(KeptWarnings::Lines()[0]);
    }
    EXPECT_FALSE(marquee->IsRunning());
    EXPECT_EQ(panel->Data(), sign.Board().Data());
    // The marquee that yielded leaves the sign's matrix bound when it goes.
    delete marquee;
    EXPECT_EQ(panel->Data(), sign.Board().Data());
}
