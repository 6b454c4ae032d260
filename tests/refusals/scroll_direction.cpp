// A step takes a direction and nothing that merely converts to its byte
// code: an effect says how a message enters a zone, and any other enum
// would be read as its number (Qt::AlignLeft is 1, a step to the right).
#include <panneau/panneau.h>
#include <panneau/signeffect.h>

using namespace Panneau;

void Use(TPanneau& panel)
{
    panel.ScrollData(TPanneau::ScrollLeft);
    panel.ScrollData(std::uint8_t(1));
#ifdef REFUSED_EFFECT
    panel.ScrollData(TSignEffect::ScrollLeft);
#endif
#ifdef REFUSED_OTHER_ENUM
    panel.ScrollData(Qt::AlignLeft);
#endif
}
