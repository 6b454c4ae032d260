#pragma once

#include <panneau/ledtypes.h>

#include <QList>
#include <QPoint>
#include <QRect>

namespace Panneau {
namespace Leds {

// How a strand of LEDs lies under a rectangle of a board's spots: where
// its first LED is, whether it runs along rows or columns, and whether
// every other line runs back (serpentine, as most WS2812 matrices are
// wired) or every line starts at the same side.
struct StrandLayout
{
    QRect region;
    StartCorner start { StartCorner::TopLeft };
    StrandDirection direction { StrandDirection::Rows };
    bool serpentine { false };

    bool operator==(const StrandLayout& other) const
    {
        return region == other.region && start == other.start && direction == other.direction
            && serpentine == other.serpentine;
    }
    bool operator!=(const StrandLayout& other) const { return !(*this == other); }
};

// The board spot under each LED of the strand, first LED first; empty for
// an empty region.
QList<QPoint> strandSpots(const StrandLayout& layout);

}
}
