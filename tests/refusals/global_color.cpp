// Qt::red is the number 7, near black as a TColor: the widget's own setter
// (SetSpotColor) must refuse it at compile time, while the Qt face's takes
// it as a QColor.
#include <panneau/panneau.h>

using namespace Panneau;

void Use(TPanneau& panel)
{
    panel.setSpotColor(Qt::red);
#ifdef REFUSED
    panel.SetSpotColor(Qt::red);
#endif
}
