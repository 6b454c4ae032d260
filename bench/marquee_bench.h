#pragma once

#include <iosfwd>

void RegisterMarqueeBenchmarks();
// Destroys the panels that the marquee benchmark kept, while Qt still runs.
void ReleaseMarqueeFixtures();
void PrintMarqueeSummary(std::ostream& out);
