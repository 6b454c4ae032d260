// The Qt Quick item's step keeps directions apart from effects and other
// enums as the widget's does.
#include <panneau/dotmatrixitem.h>
#include <panneau/signeffect.h>

using namespace Panneau;

void Use(TDotMatrixItem& item)
{
    item.step(TDotMatrixItem::ScrollLeft);
    item.step(1);
#ifdef REFUSED_EFFECT
    item.step(TSignEffect::ScrollLeft);
#endif
#ifdef REFUSED_OTHER_ENUM
    item.step(Qt::AlignLeft);
#endif
}
