// A sign's frame against the bare scroll tick at the demo's panel (58 x 7
// spots of 4 x 4 pixels): one row per effect, effect/form/<name>, each
// frame of a message that comes in and leaves by that effect with no
// pause, so that every frame measured is one of the effect's. And the same
// board split into four zones against it as one zone, both running the
// same effect. The two sides alternate within each iteration, so a change
// in the machine's load weighs on both alike.

#include "hostedpanel.h"
#include "matrices.h"
#include "sign_bench.h"
#include "summary.h"
#include "timing.h"

#include <panneau/dotanimation.h>
#include <panneau/gifwriter.h>
#include <panneau/sign.h>

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>

using namespace Panneau;

namespace {

// Each name serves both to register a row and to look up its result for the summary, so the two
// cannot drift apart.
const char* const ZonesName = "sign/form/4zones";
const char* const SpansName = "sign/form/spans";
const char* const AnimationName = "sign/form/animation";
// Each frame of the dressed messages moves the sign's clock this far, so
// that blinking and animations change as they would at the sign's pace.
constexpr qint64 FrameMs = 50;

std::string EffectName(int kind)
{
    return std::string("effect/form/") + SignEffects::name(TSignEffect::at(kind));
}

// The pause of 0 makes the exit follow the entry directly. A fixture that wants the text to stand
// in between sets its own pause afterwards.
TSignMessage Message(TSignEffect::Effect kind, const QString& text)
{
    TSignMessage m;
    m.setText(text);
    m.setEntry(kind);
    m.setExit(kind);
    m.setPause(0);
    return m;
}

// The sign is built on the host's panel, so host must stay declared before sign: members are built
// in this order and destroyed in reverse, which ends the sign while its panel still exists. The
// host starts with an empty matrix because the sign brings its own.
struct SignBoard
{
    explicit SignBoard(const QList<QRect>& zones, TSignEffect::Effect kind)
    {
        sign->setZones(zones);
        // Counts the sign's zones and not the list's entries: the one-zone boards pass an empty
        // list, and a loop over that would queue nothing.
        for (int z = 0; z < sign->zoneCount(); ++z)
            sign->queue(z, Message(kind, zones.size() > 1 ? "AB" : "TRAIN 42"));
    }
    HostedPanel host { 58, 7, 4, Matrix {} };
    std::unique_ptr<TSign> sign { std::make_unique<TSign>(&host.Panel()) };
};

// Kind records which effect the board was built for; EffectFrame compares it to decide whether the
// fixture can be used again.
struct EffectFixture
{
    explicit EffectFixture(TSignEffect::Effect kind) : Kind(kind), board({}, kind) {}
    TSignEffect::Effect Kind;
    HostedPanel bare { 58, 7, 4, DemoBanner() };
    SignBoard board;
};

struct ZonesFixture
{
    SignBoard one { {}, TSignEffect::WipeRight };
    // The four zones tile the panel without gap or overlap: 14 + 14 + 15 + 15 = 58 columns, each
    // over all 7 rows.
    SignBoard four { { QRect(0, 0, 14, 7), QRect(14, 0, 14, 7), QRect(28, 0, 15, 7), QRect(43, 0, 15, 7) }, TSignEffect::WipeRight };
};

// A sign whose clock moves a frame's time at each step.
struct ClockedBoard : SignBoard
{
    ClockedBoard() : SignBoard({}, TSignEffect::Print)
    {
        // The base constructor has already queued its own message; it is dropped so that the board
        // runs only what the fixture queues.
        sign->clear(0);
        // The clock reads Now through this object's address, so a board must stay where it was
        // built. The fixtures hold theirs as members and are themselves kept on the heap.
        sign->setClock([this] { return Now; });
    }
    void Step()
    {
        // The clock moves before the step, so the first step already sees 50 and the second 100.
        Now += FrameMs;
        sign->step();
    }
    qint64 Now { 0 };
};

// Five spans, one blinking, against the same line in one value, each
// coming in and leaving by ScrollLeft and standing between.
struct SpansFixture
{
    SpansFixture()
    {
        TSignMessage m = Message(TSignEffect::ScrollLeft, "TRAIN 42 TO 9");
        m.setPause(500);
        // Queued while the message still has no spans; the lines below dress the same message for
        // the other board.
        plain.sign->queue(0, m);
        // The five texts join to exactly "TRAIN 42 TO 9", the plain board's line, so both sides
        // show the same characters. The fourth is a lone space, which keeps the blinking to the 9.
        m.setSpans({ { "TRAIN", 1, false }, { " 42", 2, false }, { " TO", 3, false }, { " ", 1, false }, { "9", 4, true } });
        m.setBlink(200);
        spans.sign->queue(0, m);
    }
    ClockedBoard plain;
    ClockedBoard spans;
};

// An animation of eight frames, each a frame's time, against a message
// printed in and out at each frame.
struct AnimationFixture
{
    AnimationFixture()
    {
        // The directory and the file in it are deleted when the constructor ends, so the animation
        // has to be loaded before that.
        QTemporaryDir dir;
        const QString path = dir.filePath("bench.gif");
        {
            // The inner block finishes and destroys the writer before load() opens the file.
            TGifWriter gif(path);
            for (int frame = 0; frame < 8; ++frame) {
                QImage image(58, 7, QImage::Format_RGB32);
                image.fill(Qt::black);
                // Lights every eighth column, starting one further right in each frame: frame 3
                // lights columns 3, 11, 19 and so on to 51. After frame 7 the pattern continues at
                // frame 0 without a jump, and consecutive frames always differ.
                for (int col = frame; col < 58; col += 8)
                    for (int row = 0; row < 7; ++row)
                        image.setPixel(col, row, qRgb(255, 0, 0));
                gif.addFrame(image, int(FrameMs));
            }
            gif.close();
        }
        TSignMessage m = Message(TSignEffect::Print, "TRAIN 42");
        printed.sign->queue(0, m);
        // The two colours listed are the ones the frames were drawn in.
        m.setAnimation(TDotAnimation::load(path, { Qt::black, Qt::red }));
        animated.sign->queue(0, m);
    }
    ClockedBoard printed;
    ClockedBoard animated;
};

// The benchmark library calls a benchmark function several times while it settles on an iteration
// count. Holding the fixture outside the function spares those calls from building the windows
// again, and the boards carry on from where the last call left them. The three holders below work
// the same way.
std::unique_ptr<SpansFixture>& HeldSpans()
{
    static std::unique_ptr<SpansFixture> fixture;
    return fixture;
}

std::unique_ptr<AnimationFixture>& HeldAnimation()
{
    static std::unique_ptr<AnimationFixture> fixture;
    return fixture;
}

std::unique_ptr<EffectFixture>& HeldEffect()
{
    static std::unique_ptr<EffectFixture> fixture;
    return fixture;
}

std::unique_ptr<ZonesFixture>& HeldZones()
{
    static std::unique_ptr<ZonesFixture> fixture;
    return fixture;
}

// Runs `measured` and `reference` in turn, each going first every other
// time; the iteration's time is the measured side's.
template <class Measured, class Reference>
void Alternate(benchmark::State& state, Measured measured, Reference reference, const char* ratioName)
{
    // Both callables time themselves and return seconds, so work they do outside their own timing,
    // such as presenting, enters neither sum.
    double reference_s = 0;
    double measured_s = 0;
    bool referenceFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        const auto runReference = [&] { reference_s += reference(); };
        const auto runMeasured = [&] { seconds = measured(); };
        if (referenceFirst) {
            runReference();
            runMeasured();
        } else {
            runMeasured();
            runReference();
        }
        // Swapping the order spreads any advantage of running second, such as warm caches, over
        // both sides.
        referenceFirst = !referenceFirst;
        measured_s += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = double(state.iterations());
    // The mean of one reference run in microseconds: 0.002 s over 100 iterations gives 20.
    state.counters["ref_us"] = reference_s / iterations * 1e6;
    // Both sides ran equally often, so the ratio of the sums is the ratio of the means: 0.0024 s
    // against 0.002 s gives 1.2.
    state.counters[ratioName] = measured_s / reference_s;
}

void EffectFrame(benchmark::State& state, int kind)
{
    // Only one effect's fixture is held at a time. Since the rows are registered effect by effect,
    // a fixture is rebuilt when the effect changes and not at each call.
    if (!HeldEffect() || HeldEffect()->Kind != TSignEffect::at(kind)) {
        // Lets the old panels go before the new ones are built, so the two sets never exist
        // together.
        HeldEffect().reset();
        HeldEffect() = std::make_unique<EffectFixture>(TSignEffect::at(kind));
    }
    EffectFixture& f = *HeldEffect();
    // The panel has to read the sign's own frame buffer, compared here by address; otherwise the
    // time would not be that of a sign driving its panel. SkipWithError only marks the row as
    // failed, hence the return.
    if (f.board.host.Panel().Data() != f.board.sign->frame().data()) {
        state.SkipWithError("the sign's matrix is not bound");
        return;
    }
    Alternate(
        state,
        [&] {
            // Only the step is timed. Presenting follows untimed on both sides, so the ratio
            // compares the steps alone while each frame still reaches the window.
            const double s = SecondsOf([&] { f.board.sign->step(); });
            f.board.host.Present();
            return s;
        },
        [&] {
            const double s = SecondsOf([&] { f.bare.Tick(0); });
            f.bare.Present();
            return s;
        },
        "x_tick");
}

// Times one clocked step and presents outside the timing, as the effect and zone rows do.
double Frame(ClockedBoard& board)
{
    const double s = SecondsOf([&] { board.Step(); });
    board.host.Present();
    return s;
}

void Spans(benchmark::State& state)
{
    if (!HeldSpans())
        HeldSpans() = std::make_unique<SpansFixture>();
    SpansFixture& f = *HeldSpans();
    Alternate(state, [&] { return Frame(f.spans); }, [&] { return Frame(f.plain); }, "x_plain");
}

void Animation(benchmark::State& state)
{
    if (!HeldAnimation())
        HeldAnimation() = std::make_unique<AnimationFixture>();
    AnimationFixture& f = *HeldAnimation();
    Alternate(state, [&] { return Frame(f.animated); }, [&] { return Frame(f.printed); }, "x_print");
}

void Zones(benchmark::State& state)
{
    if (!HeldZones())
        HeldZones() = std::make_unique<ZonesFixture>();
    ZonesFixture& f = *HeldZones();
    // The split board is the measured side, so the row's own time is that of four zones and ref_us
    // that of one.
    Alternate(
        state,
        [&] {
            const double s = SecondsOf([&] { f.four.sign->step(); });
            f.four.host.Present();
            return s;
        },
        [&] {
            const double s = SecondsOf([&] { f.one.sign->step(); });
            f.one.host.Present();
            return s;
        },
        "x_one");
}

}

void RegisterSignBenchmarks()
{
    for (int kind = 0; kind < TSignEffect::count; ++kind) {
        // The row needs manual time because Alternate reports only the measured side; the
        // library's own clock would add the reference and both presents. The 0.1 s of warm-up runs
        // first and is left out of the result.
        benchmark::RegisterBenchmark(EffectName(kind).c_str(), EffectFrame, kind)
            ->MinWarmUpTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(ZonesName, Zones)->MinWarmUpTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(SpansName, Spans)->MinWarmUpTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(AnimationName, Animation)->MinWarmUpTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

void ReleaseSignFixtures()
{
    // Resetting a holder that was never filled does nothing, so this also suits a run whose filter
    // left rows out.
    HeldEffect().reset();
    HeldZones().reset();
    HeldSpans().reset();
    HeldAnimation().reset();
}

void PrintSignSummary(std::ostream& out)
{
    bool any = false;
    // Stops at the first effect with a result; its only purpose is to keep a heading from being
    // printed over an empty table.
    for (int kind = 0; kind < TSignEffect::count && !any; ++kind)
        any = FinishedResult(EffectName(kind)).has_value();
    if (any) {
        out << "\n### A sign's effect frame against the bare scroll tick\n\n"
               "| effect | bare tick µs | effect frame µs | frame ÷ tick | target | met |\n"
               "|---|---:|---:|---:|---|---|\n";
        for (int kind = 0; kind < TSignEffect::count; ++kind) {
            const auto result = FinishedResult(EffectName(kind));
            if (!result)
                continue;
            const double ratio = result->Counter("x_tick");
            // The verdict uses the unrounded ratio, so 1.2004 counts as missed even though three
            // decimals show it as 1.200.
            out << "| " << SignEffects::name(TSignEffect::at(kind)) << " | " << Fixed(result->Counter("ref_us"), 1) << " | "
                << Micros(result->Seconds) << " | " << Fixed(ratio, 3) << " | ≤ 1.2 | " << (ratio <= 1.2 ? "met" : "**missed**") << " |\n";
        }
    }
    if (const auto result = FinishedResult(ZonesName)) {
        const double ratio = result->Counter("x_one");
        out << "\n### A board in four zones against the same board as one zone\n\n"
               "| board | one zone µs | four zones µs | four ÷ one | target | met |\n"
               "|---|---:|---:|---:|---|---|\n"
            << "| form (58 × 7, 4 × 4), WipeRight | " << Fixed(result->Counter("ref_us"), 1) << " | " << Micros(result->Seconds) << " | "
            << Fixed(ratio, 3) << " | ≤ 1.2 | " << (ratio <= 1.2 ? "met" : "**missed**") << " |\n";
    }
    const auto spans = FinishedResult(SpansName);
    const auto animation = FinishedResult(AnimationName);
    // One result is enough to print the heading; the row helper skips whichever of the two is
    // absent.
    if (spans || animation) {
        out << "\n### Dressed messages against plain ones\n\n"
               "| frame | plain µs | dressed µs | dressed ÷ plain | target | met |\n"
               "|---|---:|---:|---:|---|---|\n";
        // The counter's name is passed in because each benchmark stores its ratio under a name of
        // its own, while ref_us is common to both.
        const auto row = [&](const char* name, const std::optional<BenchResult>& result, const char* counter) {
            if (!result)
                return;
            const double ratio = result->Counter(counter);
            out << "| " << name << " | " << Fixed(result->Counter("ref_us"), 1) << " | " << Micros(result->Seconds) << " | "
                << Fixed(ratio, 3) << " | ≤ 1.2 | " << (ratio <= 1.2 ? "met" : "**missed**") << " |\n";
        };
        row("five spans, one blinking, against one value (ScrollLeft, standing)", spans, "x_plain");
        row("an animation's frame against a Print frame", animation, "x_print");
    }
}
