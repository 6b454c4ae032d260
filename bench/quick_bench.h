#pragma once

#include <iosfwd>

void RegisterQuickBenchmarks();
// Destroys the item's window and the widget's, while Qt still runs.
void ReleaseQuickFixtures();
void PrintQuickSummary(std::ostream& out);
