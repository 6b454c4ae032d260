// The Qt Quick item's step keeps effects and directions apart as the
// widget's does.
#include <panneau/dotmatrixitem.h>
#include <panneau/signeffect.h>

void Use(TDotMatrixItem& item)
{
    item.ScrollData(TDotMatrixItem::ScrollLeft);
#ifdef REFUSED
    item.ScrollData(TSignEffect::ScrollLeft);
#endif
}
