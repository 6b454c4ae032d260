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

#include <panneau/sign.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

const char* const ZonesName = "sign/form/4zones";

std::string EffectName(int kind)
{
    return std::string("effect/form/") + SignEffects::Name(TSignEffect::At(kind));
}

TSignMessage Message(TSignEffect::Kind kind, const QString& text)
{
    TSignMessage m;
    m.SetText(text);
    m.SetEntry(kind);
    m.SetExit(kind);
    m.SetPause(0);
    return m;
}

struct SignBoard
{
    explicit SignBoard(const QList<QRect>& zones, TSignEffect::Kind kind)
    {
        sign->SetZones(zones);
        for (int z = 0; z < sign->ZoneCount(); ++z)
            sign->Queue(z, Message(kind, zones.size() > 1 ? "AB" : "TRAIN 42"));
    }
    HostedPanel host { 58, 7, 4, Matrix {} };
    std::unique_ptr<TSign> sign { std::make_unique<TSign>(&host.Panel()) };
};

struct EffectFixture
{
    explicit EffectFixture(TSignEffect::Kind kind) : Kind(kind), board({}, kind) {}
    TSignEffect::Kind Kind;
    HostedPanel bare { 58, 7, 4, DemoBanner() };
    SignBoard board;
};

struct ZonesFixture
{
    SignBoard one { {}, TSignEffect::WipeRight };
    SignBoard four { { QRect(0, 0, 14, 7), QRect(14, 0, 14, 7), QRect(28, 0, 15, 7), QRect(43, 0, 15, 7) }, TSignEffect::WipeRight };
};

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
        referenceFirst = !referenceFirst;
        measured_s += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = double(state.iterations());
    state.counters["ref_us"] = reference_s / iterations * 1e6;
    state.counters[ratioName] = measured_s / reference_s;
}

void EffectFrame(benchmark::State& state, int kind)
{
    if (!HeldEffect() || HeldEffect()->Kind != TSignEffect::At(kind)) {
        HeldEffect().reset();
        HeldEffect() = std::make_unique<EffectFixture>(TSignEffect::At(kind));
    }
    EffectFixture& f = *HeldEffect();
    if (f.board.host.Panel().Data() != f.board.sign->Board().Data()) {
        state.SkipWithError("the sign's matrix is not bound");
        return;
    }
    Alternate(
        state,
        [&] {
            const double s = SecondsOf([&] { f.board.sign->Step(); });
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

void Zones(benchmark::State& state)
{
    if (!HeldZones())
        HeldZones() = std::make_unique<ZonesFixture>();
    ZonesFixture& f = *HeldZones();
    Alternate(
        state,
        [&] {
            const double s = SecondsOf([&] { f.four.sign->Step(); });
            f.four.host.Present();
            return s;
        },
        [&] {
            const double s = SecondsOf([&] { f.one.sign->Step(); });
            f.one.host.Present();
            return s;
        },
        "x_one");
}

}

void RegisterSignBenchmarks()
{
    for (int kind = 0; kind < TSignEffect::Count; ++kind) {
        benchmark::RegisterBenchmark(EffectName(kind).c_str(), EffectFrame, kind)
            ->MinWarmUpTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(ZonesName, Zones)->MinWarmUpTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

void ReleaseSignFixtures()
{
    HeldEffect().reset();
    HeldZones().reset();
}

void PrintSignSummary(std::ostream& out)
{
    bool any = false;
    for (int kind = 0; kind < TSignEffect::Count && !any; ++kind)
        any = FinishedResult(EffectName(kind)).has_value();
    if (any) {
        out << "\n### A sign's effect frame against the bare scroll tick\n\n"
               "| effect | bare tick µs | effect frame µs | frame ÷ tick | target | met |\n"
               "|---|---:|---:|---:|---|---|\n";
        for (int kind = 0; kind < TSignEffect::Count; ++kind) {
            const auto result = FinishedResult(EffectName(kind));
            if (!result)
                continue;
            const double ratio = result->Counter("x_tick");
            out << "| " << SignEffects::Name(TSignEffect::At(kind)) << " | " << Fixed(result->Counter("ref_us"), 1) << " | "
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
}
