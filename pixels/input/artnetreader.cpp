/*
 * Reads one datagram as an Art-Net DMX or sync packet and returns its fields, or a Packet that
 * carries the reason for the drop. The checks run from the front of the datagram, so bytes are
 * read after a size check covers them. Nothing is kept between calls, and the sequence number is
 * passed on unjudged.
 */
#include <panneau/artnet.h>
#include <panneau/artnetreader.h>

namespace Panneau {
namespace Leds {
namespace ArtNet {

namespace {

constexpr char Id[] = "Art-Net\0";
constexpr int IdSize = 8;
constexpr int OpDmx = 0x5000;
constexpr int OpSync = 0x5200;

Packet Dropped(InputDrop drop)
{
    Packet packet;
    packet.drop = drop;
    return packet;
}

}

Packet readPacket(const QByteArray& datagram)
{
    const auto* d = reinterpret_cast<const unsigned char*>(datagram.constData());
    const qsizetype size = datagram.size();
    // Compares as many bytes as came: a short datagram that begins rightly is truncated, one with
    // a wrong byte is junk.
    for (qsizetype i = 0; i < qMin<qsizetype>(size, IdSize); ++i) {
        if (d[i] != static_cast<unsigned char>(Id[i]))
            return Dropped(InputDrop::Junk);
    }
    if (size < 12)
        return Dropped(InputDrop::Truncated);
    if (size > HeaderSize + MaxLength)
        return Dropped(InputDrop::Oversized);
    // The opcode comes low byte first, unlike the version and length: bytes 00 50 make 0x5000.
    const int opCode = d[8] | d[9] << 8;
    if (opCode != OpDmx && opCode != OpSync)
        return Dropped(InputDrop::Unsupported);
    if ((d[10] << 8 | d[11]) < ProtocolVersion)
        return Dropped(InputDrop::Version);
    Packet packet;
    if (opCode == OpSync) {
        if (size < SyncPacketSize)
            return Dropped(InputDrop::Truncated);
        packet.kind = Packet::Sync;
        packet.drop = InputDrop::None;
        return packet;
    }
    if (size < HeaderSize)
        return Dropped(InputDrop::Truncated);
    const int length = d[16] << 8 | d[17];
    if (length > MaxLength)
        return Dropped(InputDrop::Oversized);
    if (length < 1)
        return Dropped(InputDrop::Junk);
    if (length > size - HeaderSize)
        return Dropped(InputDrop::Truncated);
    // The net has seven bits, so a set top bit cannot belong to a port-address.
    if ((d[15] & 0x80) != 0)
        return Dropped(InputDrop::Junk);
    packet.sequence = d[12];
    packet.portAddress = (d[15] & MaxNet) << 8 | d[14];
    // Nodes take the declared length and leave what a sender pads after.
    packet.data = datagram.mid(HeaderSize, length);
    packet.drop = InputDrop::None;
    return packet;
}

}
}
}
