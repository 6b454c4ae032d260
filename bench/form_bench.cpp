// The real test window on the offscreen platform: how many ticks its
// timer delivers with the speed bar at 1 (a 1 ms interval), and what the
// window costs while it runs at its default interval.

#include "form_bench.h"
#include "hostedpanel.h"
#include "summary.h"
#include "timing.h"

#include <panneau/application.h>
#include "testform.h"

#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <sys/resource.h>

using namespace Panneau;

namespace {

// The program's start-up without its event loop: the application object
// creates the form from its stored description, and the form is shown.
class RunningDemo
{
public:
    RunningDemo()
    {
        FApplication->Initialize();
        FApplication->CreateForm(FForm);
        ShowAndSettle(*FForm);
        // Count the ticks on their way to the form's own handler.
        const TNotifyEvent handler = FForm->Timer->GetOnTimer();
        FForm->Timer->SetOnTimer([this, handler](TComponent* sender) {
            ++FTicks;
            handler(sender);
        });
    }
    TfrmTest& Form() const { return *FForm; }
    long long TakeTicks() { return std::exchange(FTicks, 0); }

private:
    std::unique_ptr<TApplication> FApplication { std::make_unique<TApplication>() };
    TfrmTest* FForm { nullptr };
    long long FTicks { 0 };
};

void RunEventLoopFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr double MeasuredSeconds = 4;

// One iteration is MeasuredSeconds of the running window; the counters
// give what was delivered and what it cost.
void RunDemo(benchmark::State& state, int speedBarPosition)
{
    RunningDemo demo;
    demo.Form().ScrollBar1->SetPosition(speedBarPosition);
    if (demo.Form().Timer->Interval() != speedBarPosition) {
        state.SkipWithError("the speed bar did not set the timer's interval");
        return;
    }
    RunEventLoopFor(0.3);
    for (auto _ : state) {
        demo.TakeTicks();
        const double cpuBefore = ProcessCpuSeconds();
        const double seconds = SecondsOf([] { RunEventLoopFor(MeasuredSeconds); });
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        state.SetIterationTime(seconds);
        state.counters["ticks_per_s"] = double(demo.TakeTicks()) / seconds;
        state.counters["cpu_percent"] = 100 * cpu / seconds;
    }
}

// The yardstick for the delivered rate: a precise 1 ms QTimer that does
// nothing, in the same process and event loop. What it misses, the
// machine and Qt's timers miss, not the demo's ticks.
void RunBareTimer(benchmark::State& state)
{
    long long ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    RunEventLoopFor(0.3);
    for (auto _ : state) {
        ticks = 0;
        const double cpuBefore = ProcessCpuSeconds();
        const double seconds = SecondsOf([] { RunEventLoopFor(MeasuredSeconds); });
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        state.SetIterationTime(seconds);
        state.counters["ticks_per_s"] = double(ticks) / seconds;
        state.counters["cpu_percent"] = 100 * cpu / seconds;
    }
}

}

void RegisterFormBenchmarks()
{
    benchmark::RegisterBenchmark("demo/bare-qtimer-1ms", RunBareTimer)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("demo/interval-1ms", RunDemo, 1)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("demo/interval-50ms", RunDemo, 50)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
}

void PrintFormSummary(std::ostream& out)
{
    const auto bare = FinishedResult("demo/bare-qtimer-1ms");
    const auto fast = FinishedResult("demo/interval-1ms");
    const auto idle = FinishedResult("demo/interval-50ms");
    if (!fast && !idle)
        return;
    out << "\n### The demo window\n\n"
           "| measure | result | target | met |\n"
           "|---|---:|---|---|\n";
    if (fast) {
        const double rate = fast->Counter("ticks_per_s");
        out << "| ticks delivered per second, speed bar at 1 (1 ms) | " << Fixed(rate, 0) << " | ≥ 950 | "
            << (rate >= 950 ? "met" : "**missed**") << " |\n"
            << "| the same for a bare 1 ms QTimer that does nothing (this machine's ceiling) | "
            << (bare ? Fixed(bare->Counter("ticks_per_s"), 0) : std::string("–")) << " | none | – |\n"
            << "| CPU at 1 ms, % of one core | " << Fixed(fast->Counter("cpu_percent"), 1) << " | none | – |\n";
    }
    if (idle) {
        const double cpu = idle->Counter("cpu_percent");
        out << "| CPU at the default 50 ms, % of one core | " << Fixed(cpu, 2) << " | ≤ 1 | " << (cpu <= 1 ? "met" : "**missed**")
            << " |\n"
            << "| ticks delivered per second at 50 ms | " << Fixed(idle->Counter("ticks_per_s"), 1) << " | none | – |\n";
    }
}
