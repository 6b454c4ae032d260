#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// What one benchmark measured in this run: the median over its
// repetitions of the time per iteration and of each counter.
struct BenchResult
{
    double Seconds { 0 };
    std::map<std::string, double> Counters;
    double Counter(const std::string& name) const;
};

// Results of the benchmarks that have finished so far, by name. A later
// benchmark states itself as a ratio to an earlier one (a tick to its
// floor, the plain widget to the panel): on a noisy machine ratios taken
// within one run stay meaningful where absolute times do not.
std::optional<BenchResult> FinishedResult(const std::string& name);

// The console output, recording every finished benchmark as it goes.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override;
};

// Formats a number for the summary tables.
std::string Fixed(double value, int decimals);
std::string Micros(double seconds);
