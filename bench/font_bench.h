/*
 * Registers the font rendering benchmarks, frees their fonts and prints their table.
 */
#pragma once

#include <iosfwd>

void RegisterFontBenchmarks();
void ReleaseFontFixtures();
void PrintFontSummary(std::ostream& out);
