#pragma once

#include <QObject>

// The names that LED outputs share: how a strand runs through a region of
// spots, the order a controller takes a pixel's colours in, and the
// protocol it is fed by, and why an input drops a datagram. One meta-object for all of them, so that C++,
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

// Why a received datagram was not shown: each is counted, and nothing
// else changes.
enum class InputDrop : int {
    // Taken.
    None,
    // Not a packet of the protocol at all.
    Junk,
    // Shorter than its header or than the lengths it declares.
    Truncated,
    // Longer than the protocol allows.
    Oversized,
    // Of a version of the protocol that is not read.
    Version,
    // Of the protocol, but nothing a display shows: a query, a reply, a
    // preview, another start code, another kind of packet.
    Unsupported,
    // For a universe (or a DDP destination) outside the input's.
    Universe,
    // E1.31: older than one already taken from its source.
    Sequence,
    // From a source that does not hold the input: a lower priority, a
    // later sender, or one beyond the number of sources kept.
    Source,
};
Q_ENUM_NS(InputDrop)

}
}
