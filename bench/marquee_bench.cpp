// A marquee's tick against the bare ScrollData tick that a program would
// write by hand, at the demo's panel (58 x 7 spots of 4 x 4 pixels) and
// with the demo's banner: the marquee runs the same text with no gap, so
// both rotate a 204 x 7 matrix. The two ticks alternate within each
// iteration, so a change in the machine's load weighs on both alike.

#include "hostedpanel.h"
#include "marquee_bench.h"
#include "matrices.h"
#include "summary.h"
#include "timing.h"

#include <panneau/marquee.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>

using namespace Panneau;

namespace {

const char* const BenchName = "marquee/form/tick";

struct Fixture
{
    Fixture()
    {
        marquee->setText("MORTANDELQUISTARB IS WATCHING YOU ");
        marquee->setGap(0);
    }

    HostedPanel bare { 58, 7, 4, DemoBanner() };
    HostedPanel driven { 58, 7, 4, Matrix {} };
    std::unique_ptr<TMarquee> marquee { std::make_unique<TMarquee>(&driven.Panel(), nullptr) };
};

std::unique_ptr<Fixture>& Held()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

void MarqueeTick(benchmark::State& state)
{
    if (!Held())
        Held() = std::make_unique<Fixture>();
    Fixture& fixture = *Held();
    if (fixture.marquee->matrix().width() != fixture.bare.Panel().DataWidth()
        || fixture.driven.Panel().Data() != fixture.marquee->matrix().data()) {
        state.SkipWithError("the marquee's matrix is not the bare panel's size, or not bound");
        return;
    }
    double bare = 0;
    double driven = 0;
    bool bareFirst = true;
    for (auto _ : state) {
        // Each goes first every other time, so that neither always finds
        // the caches as the other left them.
        double seconds = 0;
        const auto tickBare = [&] {
            bare += SecondsOf([&] { fixture.bare.Tick(0); });
            fixture.bare.Present();
        };
        const auto tickDriven = [&] {
            seconds = SecondsOf([&] { fixture.marquee->tick(); });
            fixture.driven.Present();
        };
        if (bareFirst) {
            tickBare();
            tickDriven();
        } else {
            tickDriven();
            tickBare();
        }
        bareFirst = !bareFirst;
        driven += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = double(state.iterations());
    state.counters["bare_us"] = bare / iterations * 1e6;
    state.counters["x_bare"] = driven / bare;
}

}

void RegisterMarqueeBenchmarks()
{
    benchmark::RegisterBenchmark(BenchName, MarqueeTick)->MinWarmUpTime(0.1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

void ReleaseMarqueeFixtures()
{
    Held().reset();
}

void PrintMarqueeSummary(std::ostream& out)
{
    const auto result = FinishedResult(BenchName);
    if (!result)
        return;
    const double ratio = result->Counter("x_bare");
    out << "\n### A marquee's tick against the bare ScrollData tick\n\n"
           "| panel | bare ScrollData µs | marquee tick µs | marquee ÷ bare | target | met |\n"
           "|---|---:|---:|---:|---|---|\n"
        << "| form (58 × 7, 4 × 4) | " << Fixed(result->Counter("bare_us"), 1) << " | " << Micros(result->Seconds) << " | "
        << Fixed(ratio, 3) << " | ≤ 1.1 | " << (ratio <= 1.1 ? "met" : "**missed**") << " |\n";
}
