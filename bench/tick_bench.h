#pragma once

#include <iosfwd>

void RegisterTickBenchmarks();
// Destroys the windows that the tick benchmarks kept, while Qt still runs.
void ReleaseTickFixtures();
void PrintTickSummary(std::ostream& out);
