#pragma once

#include <QByteArray>
#include <QList>

// Art-Net 4: ArtDmx packets of one universe each, addressed by a 15-bit
// port-address (net, sub-net, universe), and the ArtSync packet that
// tells nodes to show the data they hold.
namespace Panneau {
namespace Leds {
namespace ArtNet {

constexpr quint16 Port = 6454;
constexpr int ProtocolVersion = 14;
constexpr int HeaderSize = 18;
constexpr int MinLength = 2;
constexpr int MaxLength = 512;
constexpr int MaxNet = 127;
constexpr int MaxSubNet = 15;
constexpr int MaxUniverse = 15;
constexpr int MaxPortAddress = 0x7FFF;
constexpr int SyncPacketSize = 14;

constexpr int portAddress(int net, int subNet, int universe)
{
    return (net & MaxNet) << 8 | (subNet & MaxSubNet) << 4 | (universe & MaxUniverse);
}

// An ArtDmx of `data` (at most 512 bytes) for `portAddress`; an odd
// length, or one below 2, is padded with zeros, as the standard asks for
// an even length of 2 to 512. Sequence 0 tells the node not to reorder.
QByteArray dmxPacket(int portAddress, quint8 sequence, const QByteArray& data);
QByteArray syncPacket();
// A frame's datagrams: its bytes in universes of `channelsPerUniverse`
// (2 to 512, even) on consecutive port-addresses from `startPortAddress`,
// each with `sequence`, then an ArtSync if asked. Empty when a
// port-address would lie beyond 32767 or the arguments are out of range.
QList<QByteArray> frameDatagrams(int startPortAddress, int channelsPerUniverse, const QByteArray& channels,
                                 quint8 sequence, bool sync);

}
}
}
