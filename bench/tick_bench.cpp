// One tick of the panel at the demo's size and at growing sizes, which
// puts the moved spots on the screen before it returns, with a full
// repaint, against the floor that the memory system sets, against Qt's
// floor for a repaint (an empty one) plus the drawing of the spots, and
// against a plain QPainter widget.

#include "floor.h"
#include "hostedpanel.h"
#include "matrices.h"
#include "plainpanel.h"
#include "repaintfloor.h"
#include "summary.h"
#include "tick_bench.h"
#include "timing.h"

#include <panneau/panelgeometry.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

struct PanelSize
{
    std::string Name;
    int ColCount;
    int RowCount;
};

// What the matrix holds.
enum class Content
{
    // The demo's own 204 x 7 banner, wider than the panel.
    Banner,
    // The banner's text over a matrix of the panel's size.
    Text,
    // Spots lit at random: the worst case for the branch predictor.
    Scattered,
};

struct Config
{
    PanelSize Size;
    int SpotSize;
    Content Bytes;

    std::string Key(const std::string& kind) const
    {
        return kind + "/" + Size.Name + (Bytes == Content::Scattered ? "-scattered" : "") + "/" + std::to_string(SpotSize) + "px";
    }
    std::string Label() const { return Size.Name + (Bytes == Content::Scattered ? ", scattered" : ""); }
    std::int64_t Spots() const { return std::int64_t(Size.ColCount) * Size.RowCount; }
    Matrix MakeMatrix() const
    {
        switch (Bytes) {
        case Content::Banner: return DemoBanner();
        case Content::Text: return TiledBanner(Size.ColCount, Size.RowCount);
        case Content::Scattered: return ScatteredMatrix(Size.ColCount, Size.RowCount);
        }
        return {};
    }
    std::size_t MatrixBytes() const
    {
        const Matrix matrix = MakeMatrix();
        return matrix.Bytes.size();
    }
};

const char* const DirectionNames[] = { "left", "right", "up", "down" };

std::vector<Config> Configs()
{
    std::vector<Config> configs { { { "form", 58, 7 }, 4, Content::Banner } };
    const PanelSize sizes[] = { { "1k", 64, 16 }, { "10k", 160, 64 }, { "100k", 500, 200 }, { "500k", 1000, 500 } };
    for (int spot : { 4, 1 }) {
        for (const PanelSize& size : sizes)
            configs.push_back({ size, spot, Content::Text });
        configs.push_back({ sizes[2], spot, Content::Scattered });
    }
    return configs;
}

// Builds each fixture once and keeps one of a kind at a time: a panel of
// the largest size takes a while to show and tens of megabytes.
std::vector<void (*)()>& Releasers()
{
    static std::vector<void (*)()> releasers;
    return releasers;
}

template <class Fixture>
struct FixtureCache
{
    static inline std::string Key;
    static inline std::unique_ptr<Fixture> Held;
    static void Release() { Held.reset(); }
};

template <class Fixture, class Make>
Fixture& Cached(const std::string& key, Make make)
{
    using Cache = FixtureCache<Fixture>;
    if (!Cache::Held || Cache::Key != key) {
        if (!Cache::Held)
            Releasers().push_back(&Cache::Release);
        Cache::Held.reset();
        Cache::Held = make();
        Cache::Key = key;
    }
    return *Cache::Held;
}

HostedPanel& PanelFor(const Config& config)
{
    return Cached<HostedPanel>(config.Key("panel"), [&] {
        return std::make_unique<HostedPanel>(config.Size.ColCount, config.Size.RowCount, config.SpotSize, config.MakeMatrix());
    });
}

PlainPanel& PlainFor(const Config& config)
{
    return Cached<PlainPanel>(config.Key("plain"), [&] {
        auto plain = std::make_unique<PlainPanel>(config.Size.ColCount, config.Size.RowCount, config.SpotSize, config.MakeMatrix());
        ShowAndSettle(*plain);
        return plain;
    });
}

EmptyRepaint& EmptyFor(const Config& config)
{
    return Cached<EmptyRepaint>(config.Key("emptyrepaint"), [&] {
        return std::make_unique<EmptyRepaint>(QSize(int(PanelGeometry::extent(config.Size.ColCount, config.SpotSize)),
            int(PanelGeometry::extent(config.Size.RowCount, config.SpotSize))));
    });
}

// Its own fixture type, so that it does not evict the empty one.
struct WritingRepaint : EmptyRepaint
{
    using EmptyRepaint::EmptyRepaint;
};

WritingRepaint& WritingFor(const Config& config)
{
    return Cached<WritingRepaint>(config.Key("writerepaint"), [&] {
        return std::make_unique<WritingRepaint>(config.Size.ColCount, config.Size.RowCount, config.SpotSize);
    });
}

SpotsDraw& DrawFor(const Config& config)
{
    return Cached<SpotsDraw>(config.Key("draw"), [&] {
        return std::make_unique<SpotsDraw>(config.Size.ColCount, config.Size.RowCount, config.SpotSize, config.MakeMatrix());
    });
}

TickFloor& FloorFor(const Config& config)
{
    return Cached<TickFloor>(config.Key("floor"), [&] {
        return std::make_unique<TickFloor>(config.Size.ColCount, config.Size.RowCount, config.SpotSize, config.MatrixBytes());
    });
}

void SetRatio(benchmark::State& state, const char* counter, double seconds, double reference)
{
    if (reference > 0 && state.iterations() > 0)
        state.counters[counter] = seconds / reference;
}

void Floor(benchmark::State& state, Config config)
{
    TickFloor& floor = FloorFor(config);
    for (auto _ : state) {
        floor.Run();
        benchmark::DoNotOptimize(floor.Surface().constBits());
        benchmark::ClobberMemory();
    }
}

// The spots drawn as a tick drew them before it presented inside a paint.
void Draw(benchmark::State& state, Config config)
{
    SpotsDraw& draw = DrawFor(config);
    for (auto _ : state) {
        draw.Run();
        benchmark::DoNotOptimize(draw.Surface().constBits());
        benchmark::ClobberMemory();
    }
}

void EmptyRepaintOf(benchmark::State& state, Config config)
{
    EmptyRepaint& empty = EmptyFor(config);
    const long long paintsBefore = empty.Paints();
    for (auto _ : state)
        empty.Repaint();
    if (empty.Paints() - paintsBefore != state.iterations())
        state.SkipWithError("the empty widget did not paint once per repaint");
}

// An opaque widget whose paint writes the spots' pixels straight into the
// window's store, repainted at once: the floor of a present where the
// display server reads what the paint wrote.
void WritingRepaintOf(benchmark::State& state, Config config)
{
    WritingRepaint& writing = WritingFor(config);
    const long long paintsBefore = writing.Paints();
    for (auto _ : state)
        writing.Repaint();
    if (writing.Paints() - paintsBefore != state.iterations())
        state.SkipWithError("the writing widget did not paint once per repaint");
}

// The tick with its presentation: rotation, then the repaint of the spots
// that puts them on the screen before the tick returns. The event loop
// then turns outside the timing, as it would after the tick.
void Tick(benchmark::State& state, Config config, std::uint8_t direction)
{
    HostedPanel& hosted = PanelFor(config);
    const long long paintsBefore = hosted.PaintEvents();
    const long long presentsBefore = hosted.TimerEvents();
    double total = 0;
    for (auto _ : state) {
        const double seconds = SecondsOf([&] { hosted.Tick(direction); });
        state.SetIterationTime(seconds);
        total += seconds;
        hosted.Present();
    }
    // A compositor may ask for a paint of its own now and then (Wayland's
    // configure events); a tick without its paint is what must not happen.
    if (hosted.TimerEvents() - presentsBefore != state.iterations() || hosted.PaintEvents() - paintsBefore < state.iterations()) {
        state.SkipWithError("the panel did not present once per tick");
        return;
    }
    if (const auto floor = FinishedResult(config.Key("floor")))
        SetRatio(state, "x_floor", total / double(state.iterations()), floor->Seconds);
    const auto draw = FinishedResult(config.Key("draw"));
    const auto empty = FinishedResult(config.Key("emptyrepaint"));
    if (draw && empty)
        SetRatio(state, "x_repaint_draw", total / double(state.iterations()), draw->Seconds + empty->Seconds);
}

// The left tick of a panel that `dress` has changed and `undress` puts
// back, measured against the plain left tick just before: the ratio goes
// to the counter `ratioName`.
template <class Dress, class Undress>
void DressedTick(benchmark::State& state, const Config& config, const char* ratioName, Dress dress, Undress undress)
{
    HostedPanel& hosted = PanelFor(config);
    TPanneau& panel = hosted.Panel();
    dress(panel);
    hosted.Present();
    const long long presentsBefore = hosted.TimerEvents();
    double total = 0;
    for (auto _ : state) {
        const double seconds = SecondsOf([&] { hosted.Tick(0); });
        state.SetIterationTime(seconds);
        total += seconds;
        hosted.Present();
    }
    const long long presents = hosted.TimerEvents() - presentsBefore;
    undress(panel);
    hosted.Present();
    if (presents != state.iterations()) {
        state.SkipWithError("the panel did not present once per tick");
        return;
    }
    if (const auto plain = FinishedResult(config.Key("tick") + "/left"))
        SetRatio(state, ratioName, total / double(state.iterations()), plain->Seconds);
}

// The left tick again with every value 1 to 255 given a colour of its own
// (brightness levels of the spot colour), so that each spot's colour comes
// from the value table.
void PaletteTick(benchmark::State& state, Config config)
{
    DressedTick(
        state, config, "x_plain",
        [](TPanneau& panel) {
            for (int value = 1; value <= 255; ++value)
                panel.setValueColor(value, Panneau::ColorToQColor(RGBToColor(0, value, 0)));
        },
        [](TPanneau& panel) { panel.clearValueColors(); });
}

// The left tick in the LED look: round spots, or round spots with their
// glow, each spot a copy of its picture.
void LookTick(benchmark::State& state, Config config, bool glow)
{
    DressedTick(
        state, config, "x_square",
        [glow](TPanneau& panel) {
            panel.setSpotShape(Panneau::Round);
            panel.setUnlitColor(Panneau::ColorToQColor(RGBToColor(0, 60, 0)));
            panel.setGlow(glow);
        },
        [](TPanneau& panel) {
            panel.setSpotShape(Panneau::Square);
            panel.setUnlitColor(Panneau::ColorToQColor(clNone));
            panel.setGlow(false);
        });
}

// The left tick of a board dimmed to half its brightness, against the
// same tick at full brightness.
void DimmedTick(benchmark::State& state, Config config)
{
    DressedTick(
        state, config, "x_full", [](TPanneau& panel) { panel.setBrightness(50); }, [](TPanneau& panel) { panel.setBrightness(100); });
}

void Paint(benchmark::State& state, Config config)
{
    HostedPanel& hosted = PanelFor(config);
    const long long paintsBefore = hosted.PaintEvents();
    for (auto _ : state)
        hosted.Repaint();
    if (hosted.PaintEvents() - paintsBefore != state.iterations())
        state.SkipWithError("the panel did not paint once per repaint request");
}

// The plain widget's tick with its repaint: rotate, ask for a repaint and
// let the event loop paint and flush it. Like the panel's tick with its
// presentation, it takes one turn of the event loop.
void Plain(benchmark::State& state, Config config)
{
    PlainPanel& plain = PlainFor(config);
    const long long paintsBefore = plain.PaintCount();
    const double total = SecondsOf([&] {
        for (auto _ : state) {
            plain.Tick(0);
            QCoreApplication::processEvents();
        }
    });
    if (plain.PaintCount() - paintsBefore != state.iterations()) {
        state.SkipWithError("the plain widget did not paint once per tick");
        return;
    }
    const double seconds = total / double(state.iterations());
    const auto tick = FinishedResult(config.Key("tick") + "/left");
    const auto paint = FinishedResult(config.Key("paint"));
    if (tick)
        state.counters["panel_x_faster"] = seconds / tick->Seconds;
    if (paint)
        state.counters["paint_x_faster"] = seconds / paint->Seconds;
}

}

void RegisterTickBenchmarks()
{
    // A short warm-up first, so that a freshly shown window and cold
    // caches weigh on none of the repetitions.
    constexpr double warmUp = 0.1;
    for (const Config& config : Configs()) {
        // The floor runs just before the ticks that are measured against it.
        benchmark::RegisterBenchmark(config.Key("floor").c_str(), Floor, config)->MinWarmUpTime(warmUp)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(config.Key("draw").c_str(), Draw, config)->MinWarmUpTime(warmUp)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(config.Key("emptyrepaint").c_str(), EmptyRepaintOf, config)
            ->MinWarmUpTime(warmUp)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(config.Key("writerepaint").c_str(), WritingRepaintOf, config)
            ->MinWarmUpTime(warmUp)
            ->Unit(benchmark::kMicrosecond);
        for (std::uint8_t direction = 0; direction < 4; ++direction)
            benchmark::RegisterBenchmark((config.Key("tick") + "/" + DirectionNames[direction]).c_str(), Tick, config, direction)
                ->MinWarmUpTime(warmUp)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((config.Key("tick") + "/palette").c_str(), PaletteTick, config)
            ->MinWarmUpTime(warmUp)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        // The LED look and the dimmed board at the demo's panel, where
        // their cost is held to.
        if (config.Bytes == Content::Banner) {
            for (const bool glow : { false, true })
                benchmark::RegisterBenchmark((config.Key("tick") + (glow ? "/glow" : "/round")).c_str(), LookTick, config, glow)
                    ->MinWarmUpTime(warmUp)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((config.Key("tick") + "/dimmed").c_str(), DimmedTick, config)
                ->MinWarmUpTime(warmUp)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(config.Key("paint").c_str(), Paint, config)->MinWarmUpTime(warmUp)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(config.Key("plain").c_str(), Plain, config)->MinWarmUpTime(warmUp)->Unit(benchmark::kMicrosecond);
    }
}

void ReleaseTickFixtures()
{
    for (void (*release)() : Releasers())
        release();
    Releasers().clear();
}

void PrintTickSummary(std::ostream& out)
{
    out << "\n### One tick against its floor\n\n"
           "| panel | spots | spot | floor µs | tick µs (left / right / up / down) | tick ÷ floor (left / right / up / down) | target | met | value-colour tick µs | ÷ plain tick (target ≤ 1.1) |\n"
           "|---|---:|---:|---:|---|---|---|---|---:|---:|\n";
    for (const Config& config : Configs()) {
        const auto floor = FinishedResult(config.Key("floor"));
        if (!floor)
            continue;
        std::string times;
        std::string ratios;
        double worst = 0;
        for (const char* direction : DirectionNames) {
            const auto tick = FinishedResult(config.Key("tick") + "/" + direction);
            const double ratio = tick ? tick->Counter("x_floor") : 0;
            worst = std::max(worst, ratio);
            times += (times.empty() ? "" : " / ") + (tick ? Micros(tick->Seconds) : std::string("–"));
            ratios += (ratios.empty() ? "" : " / ") + (tick ? Fixed(ratio, 2) : std::string("–"));
        }
        const double target = config.SpotSize == 4 ? 3.0 : config.Spots() >= 100000 ? 8.0 : 0;
        const auto palette = FinishedResult(config.Key("tick") + "/palette");
        out << "| " << config.Label() << " (" << config.Size.ColCount << " × " << config.Size.RowCount << ") | "
            << config.Spots() << " | " << config.SpotSize << " × " << config.SpotSize << " | " << Micros(floor->Seconds)
            << " | " << times << " | " << ratios << " | " << (target > 0 ? "≤ " + Fixed(target, 1) : std::string("none"))
            << " | " << (target <= 0 ? "–" : worst <= target ? "met" : "**missed**") << " | "
            << (palette ? Micros(palette->Seconds) : std::string("–")) << " | "
            << (palette ? Fixed(palette->Counter("x_plain"), 2) : std::string("–")) << " |\n";
    }
    out << "\n### The LED look at the demo's panel\n\n"
           "| panel | spot | square tick µs (left) | round µs | ÷ square (target ≤ 1.5) | round with glow µs | ÷ square (target ≤ 2) | met |\n"
           "|---|---:|---:|---:|---:|---:|---:|---|\n";
    for (const Config& config : Configs()) {
        const auto square = FinishedResult(config.Key("tick") + "/left");
        const auto round = FinishedResult(config.Key("tick") + "/round");
        const auto glow = FinishedResult(config.Key("tick") + "/glow");
        if (!square || !round || !glow)
            continue;
        const double roundRatio = round->Counter("x_square");
        const double glowRatio = glow->Counter("x_square");
        out << "| " << config.Label() << " | " << config.SpotSize << " × " << config.SpotSize << " | " << Micros(square->Seconds) << " | "
            << Micros(round->Seconds) << " | " << Fixed(roundRatio, 2) << " | " << Micros(glow->Seconds) << " | " << Fixed(glowRatio, 2)
            << " | " << (roundRatio <= 1.5 && glowRatio <= 2 ? "met" : "**missed**") << " |\n";
    }
    out << "\n### A board at half brightness\n\n"
           "| panel | spot | tick µs at 100 % (left) | at 50 % µs | ÷ 100 % (target ≤ 1.2) | met |\n"
           "|---|---:|---:|---:|---:|---|\n";
    for (const Config& config : Configs()) {
        const auto full = FinishedResult(config.Key("tick") + "/left");
        const auto dimmed = FinishedResult(config.Key("tick") + "/dimmed");
        if (!full || !dimmed)
            continue;
        const double ratio = dimmed->Counter("x_full");
        out << "| " << config.Label() << " | " << config.SpotSize << " × " << config.SpotSize << " | " << Micros(full->Seconds) << " | "
            << Micros(dimmed->Seconds) << " | " << Fixed(ratio, 2) << " | " << (ratio <= 1.2 ? "met" : "**missed**") << " |\n";
    }
    out << "\n### A tick with its present against Qt's floor and the plain QPainter widget\n\n"
           "The tick puts its spots on the screen before it returns (a repaint of the spots' rectangle). "
           "Its floor: an empty repaint() of an opaque widget of the same size plus drawing the spots "
           "into an image (what a tick drew before it presented inside a paint). "
           "The writing repaint: a repaint() of an opaque widget whose paint writes the spots' pixels straight "
           "into the window's store with the tick floor's loop, which the display server then reads.\n\n"
           "| panel | spots | spot | draw µs | empty repaint µs | writing repaint µs | tick + present µs | ÷ (empty repaint + draw) | ÷ writing repaint | present µs (tick − draw) | full repaint µs | plain widget tick µs | plain ÷ tick | target | met |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|\n";
    for (const Config& config : Configs()) {
        const auto draw = FinishedResult(config.Key("draw"));
        const auto empty = FinishedResult(config.Key("emptyrepaint"));
        const auto tick = FinishedResult(config.Key("tick") + "/left");
        const auto paint = FinishedResult(config.Key("paint"));
        const auto plain = FinishedResult(config.Key("plain"));
        const auto writing = FinishedResult(config.Key("writerepaint"));
        if (!draw || !empty || !tick || !paint || !plain)
            continue;
        const double overFloor = tick->Seconds / (draw->Seconds + empty->Seconds);
        const double speedUp = plain->Counter("panel_x_faster");
        // Held at the demo's panel and at 100k spots of 4 x 4 pixels.
        const bool demoPanel = config.Bytes == Content::Banner;
        const bool large = config.Spots() >= 100000 && config.Spots() < 500000 && config.SpotSize == 4 && config.Bytes == Content::Text;
        const double speedTarget = demoPanel ? 6 : large ? 40 : 0;
        const bool held = speedTarget > 0;
        const bool met = overFloor <= 1.5 && speedUp >= speedTarget;
        out << "| " << config.Label() << " | " << config.Spots() << " | " << config.SpotSize << " × " << config.SpotSize << " | "
            << Micros(draw->Seconds) << " | " << Micros(empty->Seconds) << " | "
            << (writing ? Micros(writing->Seconds) : std::string("–")) << " | " << Micros(tick->Seconds) << " | " << Fixed(overFloor, 2)
            << " | " << (writing ? Fixed(tick->Seconds / writing->Seconds, 2) : std::string("–")) << " | " << Micros(tick->Seconds - draw->Seconds) << " | " << Micros(paint->Seconds) << " | " << Micros(plain->Seconds) << " | "
            << Fixed(speedUp, 1) << " | "
            << (held ? "≤ 1.5 × floor; plain ≥ " + Fixed(speedTarget, 0) + " × tick" : std::string("none")) << " | "
            << (held ? (met ? "met" : "**missed**") : "–") << " |\n";
    }
}
