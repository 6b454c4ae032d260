#pragma once

#include <QObject>

// The names that LED outputs share: how a strand runs through a region of
// spots, the order a controller takes a pixel's colours in, and the
// protocol it is fed by. One meta-object for all of them, so that C++,
// the board file and QML say them the same way.
namespace Panneau {
namespace Leds {
Q_NAMESPACE

// The spot of the region that the strand's first LED sits under.
enum class StartCorner : int { TopLeft, TopRight, BottomLeft, BottomRight };
Q_ENUM_NS(StartCorner)

// Whether the strand runs along rows (across) or columns (down) first.
enum class StrandDirection : int { Rows, Columns };
Q_ENUM_NS(StrandDirection)

// The order in which a controller takes a pixel's three colours.
enum class ColorOrder : int { RGB, RBG, GRB, GBR, BRG, BGR };
Q_ENUM_NS(ColorOrder)

enum class Protocol : int { Ddp, E131, ArtNet };
Q_ENUM_NS(Protocol)

}
}
