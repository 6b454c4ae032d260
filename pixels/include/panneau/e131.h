#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUuid>

// E1.31 (streaming ACN, sACN): DMX512 universes over UDP, each datagram
// naming its source by a CID and a name, with a priority for receivers
// that merge sources, a sequence per universe, and optionally a
// synchronization universe that tells receivers when to show what they
// hold.
namespace Panneau {
namespace Leds {
namespace E131 {

constexpr quint16 Port = 5568;
constexpr int MinUniverse = 1;
constexpr int MaxUniverse = 63999;
constexpr int MaxSlots = 512;
// 170 RGB LEDs: no LED split across two universes.
constexpr int DefaultSlots = 510;
constexpr int DefaultPriority = 100;
constexpr int MaxPriority = 200;
constexpr int DataHeaderSize = 126;
constexpr int SyncPacketSize = 49;
// The framing options' bits.
constexpr quint8 PreviewData = 0x80;
constexpr quint8 StreamTerminated = 0x40;
constexpr quint8 ForceSynchronization = 0x20;
// How many packets with StreamTerminated a source sends when it stops.
constexpr int TerminationPackets = 3;
// The source names a receiver shows have room for 63 bytes of UTF-8.
constexpr int MaxSourceNameBytes = 63;

struct Source
{
    QUuid cid;
    QString name;
    int priority { DefaultPriority };
    // The universe whose sync packets show the data (0: none).
    int syncUniverse { 0 };
};

// A data packet of `data` (at most 512 slots) for `universe`.
QByteArray dataPacket(const Source& source, int universe, quint8 sequence, const QByteArray& data, quint8 options = 0);
// A synchronization packet on `syncUniverse`.
QByteArray syncPacket(const QUuid& cid, int syncUniverse, quint8 sequence);
// A frame's datagrams: its bytes in universes of `slotsPerUniverse` (1
// to 512) from `startUniverse` on, each universe with `sequence`, then,
// with a sync universe, its sync packet. Empty when a universe would lie
// beyond 63999 or the arguments are out of range.
QList<QByteArray> frameDatagrams(const Source& source, int startUniverse, int slotsPerUniverse,
                                 const QByteArray& channels, quint8 sequence, quint8 options = 0);
// How many universes `channels` bytes take.
int universeCount(qsizetype channels, int slotsPerUniverse);
// Where a universe is sent by multicast: 239.255.hi.lo.
QHostAddress multicastAddress(int universe);

}
}
}
