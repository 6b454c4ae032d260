#pragma once

#include <panneau/inputdrop.h>

#include <QByteArray>
#include <QString>
#include <QUuid>

// E1.31 (sACN) as a receiver reads it: one datagram, a data packet of
// DMX512 slots or a synchronization packet, checked layer by layer.
namespace Panneau {
namespace Leds {
namespace E131 {

// The largest datagram: a data packet of 512 slots.
constexpr int MaxPacketSize = 638;

struct Packet
{
    enum Kind { Data, Sync };

    InputDrop drop { InputDrop::Junk };
    Kind kind { Data };
    QUuid cid;
    QString sourceName;
    int priority { 0 };
    // Data: the universe whose sync packets show it (0: none); sync: the
    // synchronization universe itself.
    int syncUniverse { 0 };
    quint8 sequence { 0 };
    quint8 options { 0 };
    int universe { 0 };
    // The slots after the start code.
    QByteArray data;

    bool isValid() const { return drop == InputDrop::None; }
    bool terminated() const { return options & 0x40; }
};

// Takes data packets of start code 0 that are no preview, and sync
// packets; the draft's root layer is a wrong version.
Packet readPacket(const QByteArray& datagram);

// Whether `sequence` comes after `last` as the standard counts: one that
// goes back by less than 20 does not.
constexpr bool sequenceFollows(quint8 last, quint8 sequence)
{
    const int step = static_cast<signed char>(quint8(sequence - last));
    return step > 0 || step <= -20;
}

}
}
}
