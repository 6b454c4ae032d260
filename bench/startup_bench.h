/*
 * Declares the start-up benchmark's registration and the printing of its table.
 */
#pragma once

#include <iosfwd>

void RegisterStartupBenchmarks();
void PrintStartupSummary(std::ostream& out);
