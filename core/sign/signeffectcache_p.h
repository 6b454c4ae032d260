#pragma once

#include "zonecompose_p.h"

#include <cstdint>
#include <vector>

// What the effects keep from one frame of a zone to the next: the layout
// whose mask is allocated once, and each spot's frame in Dissolve's order.
// The zone's player keeps it, so that nothing is kept outside the objects
// of the core, which is linked twice, into the Qt Quick library and into
// the program.
struct TSignEffectCache
{
    ZoneCompose::Layout Layout;
    // Each spot's frame, from the seed; kept while the seed and the zone's
    // size stay, so that a frame costs a comparison a spot.
    struct DissolveOrder
    {
        std::uint32_t Seed { 0 };
        int W { -1 };
        int H { -1 };
        int N { -1 };
        std::vector<std::uint8_t> Frame;
    } Dissolve;
};
