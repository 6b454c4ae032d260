#include "panneautarget.h"

#include <panneau/panneau.h>
#include <panneau/sign.h>

// The sign's constructor for a widget, which the core declares.
TSign::TSign(TPanneau* panel, QObject* parent)
    : TSign(std::make_unique<TPanneauTarget>(panel, [this] { TargetResized(); }), parent)
{
}
