/*
 * Builds Art-Net datagrams as byte arrays and leaves sending them to the caller. frameDatagrams
 * checks its arguments, cuts a frame into universes, has dmxPacket wrap each one, and puts
 * syncPacket's result last when asked. Nothing is kept between calls, so the sequence comes from
 * the caller.
 */
#include <panneau/artnet.h>

#include <cstring>

namespace Panneau {
namespace Leds {
namespace ArtNet {

namespace {

constexpr int OpDmx = 0x5000;
constexpr int OpSync = 0x5200;

// Writes bytes 0 to 11, so p must already be that long. The eight bytes copied include the
// literal's closing zero.
void PutHeader(QByteArray& p, int opCode)
{
    std::memcpy(p.data(), "Art-Net\0", 8);
    // The op code low byte first, the protocol version high byte first.
    p[8] = char(opCode & 0xFF);
    p[9] = char(opCode >> 8);
    p[10] = char(ProtocolVersion >> 8);
    p[11] = char(ProtocolVersion & 0xFF);
}

}

QByteArray dmxPacket(int portAddress, quint8 sequence, const QByteArray& data)
{
    const qsizetype given = qMin<qsizetype>(data.size(), MaxLength);
    // Rounds up to even: 0 gives 2, 3 gives 4, 511 gives 512. The added bytes stay zero from the
    // fill.
    const qsizetype length = qMax<qsizetype>(MinLength, given + given % 2);
    QByteArray p(HeaderSize + length, '\0');
    PutHeader(p, OpDmx);
    p[12] = char(sequence);
    p[13] = 0; // physical port: informative only
    p[14] = char(portAddress & 0xFF);
    p[15] = char((portAddress >> 8) & MaxNet);
    p[16] = char(length >> 8);
    p[17] = char(length & 0xFF);
    std::memcpy(p.data() + HeaderSize, data.constData(), std::size_t(given));
    return p;
}

QList<QByteArray> frameDatagrams(int startPortAddress, int channelsPerUniverse, const QByteArray& channels,
                                 quint8 sequence, bool sync)
{
    if (channelsPerUniverse < MinLength || channelsPerUniverse > MaxLength || channelsPerUniverse % 2 != 0
        || startPortAddress < 0)
        return {};
    // Rounds up, so 1025 channels at 512 take 3 universes; an empty frame still takes one.
    const int count = int(qMax<qsizetype>(1, (channels.size() + channelsPerUniverse - 1) / channelsPerUniverse));
    if (qint64(startPortAddress) + count - 1 > MaxPortAddress)
        return {};
    QList<QByteArray> out;
    out.reserve(count + 1);
    for (int u = 0; u < count; ++u)
        out.append(dmxPacket(startPortAddress + u, sequence, channels.mid(qsizetype(u) * channelsPerUniverse, channelsPerUniverse)));
    if (sync)
        out.append(syncPacket());
    return out;
}

QByteArray syncPacket()
{
    QByteArray p(SyncPacketSize, '\0');
    PutHeader(p, OpSync);
    return p;
}

}
}
}
