// Start-up to the first painted frame and peak resident memory of the
// demo program against a bare Qt window program, both run unchanged as
// separate processes on the offscreen platform. A small Qt plugin loaded
// into each notes when its first frame is done.

#include "startup_bench.h"
#include "summary.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct ProgramRun
{
    double SecondsToFirstFrame { 0 };
    double PeakMegabytes { 0 };
};

long long MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The environment of this process with the probe's settings added.
std::vector<std::string> ProbeEnvironment(const std::string& outFile)
{
    const std::vector<std::string> overrides = {
        "QT_QPA_PLATFORM=offscreen",
        "QT_PLUGIN_PATH=" PANNEAU_PROBE_PLUGIN_DIR,
        "QT_QPA_GENERIC_PLUGINS=panneaustartprobe",
        "PANNEAU_STARTPROBE_OUT=" + outFile,
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        const bool overridden = std::any_of(overrides.begin(), overrides.end(),
            [&](const std::string& o) { return o.compare(0, name.size() + 1, name + "=") == 0; });
        if (!overridden)
            environment.push_back(variable);
    }
    environment.insert(environment.end(), overrides.begin(), overrides.end());
    return environment;
}

// Starts `program`, waits for it to end and reads what the probe noted;
// nothing when the program failed or painted no frame.
std::optional<ProgramRun> RunOnce(const std::string& program, const QTemporaryDir& scratch, const char* argument = nullptr)
{
    const std::string outFile = scratch.filePath(QStringLiteral("first-frame")).toStdString();
    std::remove(outFile.c_str());
    std::vector<std::string> environment = ProbeEnvironment(outFile);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::string extra = argument ? argument : "";
    char* argv[] = { path.data(), argument ? extra.data() : nullptr, nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const long long start = MonotonicNanoseconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    long long firstFrame = 0;
    std::ifstream(outFile) >> firstFrame;
    if (firstFrame <= start)
        return std::nullopt;
    return ProgramRun { double(firstFrame - start) / 1e9, double(usage.ru_maxrss) / 1024.0 };
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each iteration starts the bare window, the bare window with a label and
// then the demo, so that all meet the same state of the machine; the
// iteration's time is the demo's.
void StartupAgainstBareWindow(benchmark::State& state)
{
    QTemporaryDir scratch;
    // One untimed start of each first, so that neither pays for loading
    // its files from disk.
    if (!RunOnce(PANNEAU_BARE_WINDOW, scratch) || !RunOnce(PANNEAU_BARE_WINDOW, scratch, "--label") || !RunOnce(PANNEAU_DEMO, scratch)) {
        state.SkipWithError("a program did not start or paint no frame");
        return;
    }
    std::vector<double> bareSeconds, demoSeconds, bareMegabytes, demoMegabytes, labelSeconds, labelMegabytes;
    for (auto _ : state) {
        const auto bare = RunOnce(PANNEAU_BARE_WINDOW, scratch);
        const auto label = RunOnce(PANNEAU_BARE_WINDOW, scratch, "--label");
        const auto demo = RunOnce(PANNEAU_DEMO, scratch);
        if (!bare || !label || !demo) {
            state.SkipWithError("a program did not start or paint no frame");
            return;
        }
        state.SetIterationTime(demo->SecondsToFirstFrame);
        bareSeconds.push_back(bare->SecondsToFirstFrame);
        demoSeconds.push_back(demo->SecondsToFirstFrame);
        bareMegabytes.push_back(bare->PeakMegabytes);
        demoMegabytes.push_back(demo->PeakMegabytes);
        labelSeconds.push_back(label->SecondsToFirstFrame);
        labelMegabytes.push_back(label->PeakMegabytes);
    }
    state.counters["bare_ms"] = 1000 * Median(bareSeconds);
    state.counters["demo_ms"] = 1000 * Median(demoSeconds);
    state.counters["x_bare_time"] = Median(demoSeconds) / Median(bareSeconds);
    state.counters["bare_MB"] = Median(bareMegabytes);
    state.counters["demo_MB"] = Median(demoMegabytes);
    state.counters["x_bare_memory"] = Median(demoMegabytes) / Median(bareMegabytes);
    state.counters["label_ms"] = 1000 * Median(labelSeconds);
    state.counters["label_MB"] = Median(labelMegabytes);
}

}

void RegisterStartupBenchmarks()
{
    benchmark::RegisterBenchmark("startup/demo-vs-bare-window", StartupAgainstBareWindow)
        ->Iterations(11)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void PrintStartupSummary(std::ostream& out)
{
    const auto result = FinishedResult("startup/demo-vs-bare-window");
    if (!result)
        return;
    // Start-up is held to the bare window with one label, which loads the
    // fonts that any window with text needs; memory to the bare window.
    const double time = result->Counter("demo_ms") / result->Counter("label_ms");
    const double memory = result->Counter("x_bare_memory");
    out << "\n### Start-up and memory against a bare Qt window (medians of 11 starts each)\n\n"
           "| measure | bare window | bare window with a label | demo | demo ÷ yardstick | target | met |\n"
           "|---|---:|---:|---:|---:|---|---|\n"
        << "| process start to first painted frame, ms | " << Fixed(result->Counter("bare_ms"), 1) << " | "
        << Fixed(result->Counter("label_ms"), 1) << " | " << Fixed(result->Counter("demo_ms"), 1) << " | " << Fixed(time, 2)
        << " (÷ with a label) | ≤ 1.15 | " << (time <= 1.15 ? "met" : "**missed**") << " |\n"
        << "| peak resident memory, MB | " << Fixed(result->Counter("bare_MB"), 1) << " | " << Fixed(result->Counter("label_MB"), 1)
        << " | " << Fixed(result->Counter("demo_MB"), 1) << " | " << Fixed(memory, 2) << " (÷ bare) | ≤ 1.2 | "
        << (memory <= 1.2 ? "met" : "**missed**") << " |\n"
        << "\nFor reference, demo ÷ bare window: " << Fixed(result->Counter("x_bare_time"), 2) << " in time; demo ÷ the window with a label: "
        << Fixed(result->Counter("demo_MB") / result->Counter("label_MB"), 2) << " in memory.\n";
}
