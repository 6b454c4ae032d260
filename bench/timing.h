#pragma once

#include <chrono>

// Seconds that `work` takes, on the clock that the benchmarks use for
// manually timed iterations.
template <class Work>
double SecondsOf(Work&& work)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}
