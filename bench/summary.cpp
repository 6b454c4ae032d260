/*
 * Keeps the median time and counters of each benchmark as it is reported, and formats numbers for
 * the tables. ReportRuns groups the successful runs by name, reduces them to medians and stores
 * them in one map shared by the whole process, before handing the runs on to the console.
 * FinishedResult reads that map, so a benchmark finds only what was reported before it ran;
 * registration order therefore matters to ratios.
 */
#include "summary.h"

#include <algorithm>
#include <cstdio>

namespace {

std::map<std::string, BenchResult>& Finished()
{
    static std::map<std::string, BenchResult> results;
    return results;
}

// Takes its values by copy, so sorting leaves the caller's order alone. An even count averages the
// middle two: 4, 1, 3, 2 gives 2.5. The empty case must return early, as middle - 1 would wrap
// around.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}

double BenchResult::Counter(const std::string& name) const
{
    // An absent counter reads as 0, which callers can't tell from a counter that was measured as
    // 0.
    const auto found = Counters.find(name);
    return found == Counters.end() ? 0 : found->second;
}

std::optional<BenchResult> FinishedResult(const std::string& name)
{
    const auto found = Finished().find(name);
    if (found == Finished().end())
        return std::nullopt;
    return found->second;
}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs)
{
    // Medians are taken from the repetitions themselves where they are
    // reported; with aggregates only, the median aggregate stands in.
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters;
    for (const Run& run : runs) {
        // Skipping runs without iterations also protects the division below.
        if (run.error_occurred || run.iterations == 0)
            continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type != Run::RT_Iteration && !median)
            continue;
        // The function name leaves out the suffixes the library adds for settings such as warm-up
        // or manual time, so lookups can use the registered name.
        const std::string name = run.run_name.function_name;
        seconds[name].push_back(run.real_accumulated_time / double(run.iterations));
        for (const auto& [counter, value] : run.counters)
            counters[name][counter].push_back(value.value);
    }
    for (const auto& [name, values] : seconds) {
        BenchResult result;
        result.Seconds = Median(values);
        for (const auto& [counter, counterValues] : counters[name])
            result.Counters[counter] = Median(counterValues);
        // A later report under the same name replaces the earlier result.
        Finished()[name] = result;
    }
    ConsoleReporter::ReportRuns(runs);
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Micros(double seconds)
{
    // Keeps about three significant digits: 3.14159 gives 3.14, 42.36 gives 42.4 and 128.4 gives
    // 128.
    const double micros = seconds * 1e6;
    return Fixed(micros, micros < 10 ? 2 : micros < 100 ? 1 : 0);
}
