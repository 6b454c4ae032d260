/*
 * Maps each drop reason to a fixed lowercase name, a string literal the caller need not free; a
 * value outside the listed ones falls through the switch to "unknown".
 */
#include <panneau/inputdrop.h>

namespace Panneau {
namespace Leds {

const char* inputDropName(InputDrop drop)
{
    switch (drop) {
    case InputDrop::None: return "none";
    case InputDrop::Junk: return "junk";
    case InputDrop::Truncated: return "truncated";
    case InputDrop::Oversized: return "oversized";
    case InputDrop::Version: return "version";
    case InputDrop::Unsupported: return "unsupported";
    case InputDrop::Universe: return "universe";
    case InputDrop::Sequence: return "sequence";
    case InputDrop::Source: return "source";
    }
    return "unknown";
}

}
}
