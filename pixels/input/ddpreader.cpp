/*
 * Reads one datagram as a DDP data packet and returns its fields, or a Packet that carries the
 * reason for the drop. It keeps no state: putting payloads together by offset and acting on push
 * are left to the caller.
 */
#include <panneau/ddp.h>
#include <panneau/ddpreader.h>

namespace Panneau {
namespace Leds {
namespace Ddp {

namespace {

Packet Dropped(InputDrop drop)
{
    Packet packet;
    packet.drop = drop;
    return packet;
}

// Data types a display shows as RGB of 8 bits: the standard's, and the
// undefined type (0) and the old "RGB" (1) that senders also use.
bool IsRgb(quint8 type)
{
    return type == Rgb8 || type == 0x00 || type == 0x01;
}

}

Packet readPacket(const QByteArray& datagram)
{
    const auto* d = reinterpret_cast<const unsigned char*>(datagram.constData());
    const qsizetype size = datagram.size();
    if (size < 1)
        return Dropped(InputDrop::Truncated);
    if ((d[0] & VersionMask) != Version1)
        return Dropped(InputDrop::Version);
    // A timecode lengthens the header by four bytes, so the checks below and the payload's start
    // count from this value.
    const int header = HeaderSize + ((d[0] & TimecodeFlag) ? 4 : 0);
    if (size < header)
        return Dropped(InputDrop::Truncated);
    if (size > header + MaxPayload)
        return Dropped(InputDrop::Oversized);
    const int length = d[8] << 8 | d[9];
    if (length > MaxPayload)
        return Dropped(InputDrop::Oversized);
    if (length > size - header)
        return Dropped(InputDrop::Truncated);
    // The declared length must match exactly, so bytes left over after the payload drop the packet
    // too.
    if (length < size - header)
        return Dropped(InputDrop::Junk);
    if (d[0] & (QueryFlag | ReplyFlag))
        return Dropped(InputDrop::Unsupported);
    if (!IsRgb(d[2]))
        return Dropped(InputDrop::Unsupported);
    if (d[3] != DisplayId && d[3] != AllDevices)
        return Dropped(InputDrop::Universe);
    Packet packet;
    packet.drop = InputDrop::None;
    packet.sequence = d[1] & 0x0F;
    packet.push = d[0] & Push;
    // A byte offset into the frame, high byte first: 00 00 05 A0 is 1440.
    packet.offset = quint32(d[4]) << 24 | quint32(d[5]) << 16 | quint32(d[6]) << 8 | quint32(d[7]);
    packet.data = datagram.mid(header, length);
    return packet;
}

}
}
}
