// The Qt Quick item's step keeps directions apart from effects and other
// enums as the widget's does.
#include <panneau/dotmatrixitem.h>
#include <panneau/signeffect.h>

using namespace Panneau;

void Use(TDotMatrixItem& item)
{
    item.ScrollData(TDotMatrixItem::ScrollLeft);
    item.ScrollData(std::uint8_t(1));
#ifdef REFUSED_EFFECT
    item.ScrollData(TSignEffect::ScrollLeft);
#endif
#ifdef REFUSED_OTHER_ENUM
    item.ScrollData(Qt::AlignLeft);
#endif
}
