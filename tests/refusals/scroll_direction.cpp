// An effect says how a message enters a zone, not which way a matrix
// rotates: a step must not take one.
#include <panneau/panneau.h>
#include <panneau/signeffect.h>

void Use(TPanneau& panel)
{
    panel.ScrollData(TPanneau::ScrollLeft);
#ifdef REFUSED
    panel.ScrollData(TSignEffect::ScrollLeft);
#endif
}
