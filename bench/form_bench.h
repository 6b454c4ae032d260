/*
 * Registers the demo window's benchmarks and prints their results table.
 */
#pragma once

#include <iosfwd>

void RegisterFormBenchmarks();
void PrintFormSummary(std::ostream& out);
