#pragma once

#include <iosfwd>

void RegisterSignBenchmarks();
// Destroys the panels that the sign benchmarks kept, while Qt still runs.
void ReleaseSignFixtures();
void PrintSignSummary(std::ostream& out);
