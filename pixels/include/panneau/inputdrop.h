#pragma once

#include <panneau/ledtypes.h>

namespace Panneau {
namespace Leds {

constexpr int InputDropCount = int(InputDrop::Source) + 1;

// "junk", "truncated", …: the names GET /api/board reports them by.
const char* inputDropName(InputDrop drop);

}
}
