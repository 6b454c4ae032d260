#pragma once

#include <panneau/inputdrop.h>

#include <QByteArray>

// Art-Net as a node reads it: ArtDmx and ArtSync, checked against the
// protocol's layout; any other operation is not for a display.
namespace Panneau {
namespace Leds {
namespace ArtNet {

struct Packet
{
    enum Kind { Dmx, Sync };

    InputDrop drop { InputDrop::Junk };
    Kind kind { Dmx };
    quint8 sequence { 0 };
    // The 15-bit port-address: net, sub-net and universe.
    int portAddress { 0 };
    QByteArray data;

    bool isValid() const { return drop == InputDrop::None; }
};

Packet readPacket(const QByteArray& datagram);

}
}
}
