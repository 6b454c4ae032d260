#pragma once

#include <QObject>

// The four ways a panel's picture can run, one step per scroll: the codes
// that ScrollData takes (0 left, 1 right, 2 up, 3 down). One type for the
// widget, the Qt Quick item, the marquee and the demo: TPanneau::ScrollLeft
// in C++, DotMatrix.ScrollLeft in QML.
namespace Panneau {
Q_NAMESPACE

enum ScrollDirection : int { ScrollLeft = 0, ScrollRight = 1, ScrollUp = 2, ScrollDown = 3 };
Q_ENUM_NS(ScrollDirection)

// The shape of a spot inside its cell. Square fills the whole spot, as a
// panel always has; Round and RoundedSquare give the LED look, their edges
// blended into the background. Named in this namespace, next to the
// directions, because Qt lets a namespace carry its meta-object only once.
enum SpotShape : int { Square = 0, Round = 1, RoundedSquare = 2 };
Q_ENUM_NS(SpotShape)

}
