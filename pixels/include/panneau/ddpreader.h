#pragma once

#include <panneau/inputdrop.h>

#include <QByteArray>

// DDP as a display reads it: one datagram's header and payload, checked
// against the protocol's description, for any sender.
namespace Panneau {
namespace Leds {
namespace Ddp {

// A header with the timecode flag has four bytes more.
constexpr quint8 TimecodeFlag = 0x10;
constexpr quint8 ReplyFlag = 0x04;
constexpr quint8 QueryFlag = 0x02;
constexpr quint8 VersionMask = 0xC0;
// Destinations a display answers to besides its own: all of them.
constexpr quint8 AllDevices = 0xFF;

struct Packet
{
    InputDrop drop { InputDrop::Junk };
    // 0: the sender does not number its packets.
    int sequence { 0 };
    bool push { false };
    // The byte of the frame the payload starts at.
    quint32 offset { 0 };
    QByteArray data;

    bool isValid() const { return drop == InputDrop::None; }
};

// Takes pixel data for the display (destination 1 or all) in RGB of 8
// bits, or of an undefined type as many senders send it.
Packet readPacket(const QByteArray& datagram);

}
}
}
