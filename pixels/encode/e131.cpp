/*
 * Builds E1.31 data and synchronization packets as byte arrays, and works out universe counts and
 * multicast addresses. Both packet kinds are allocated zeroed at their final size, then filled by
 * PutRoot and the Put helpers at fixed offsets, high byte first. frameDatagrams spreads a frame
 * over consecutive universes, one dataPacket each, and ends with a syncPacket if the source has a
 * sync universe. No state is kept: the caller supplies the sequence.
 */
#include <panneau/e131.h>

#include <cstring>

namespace Panneau {
namespace Leds {
namespace E131 {

namespace {

constexpr quint32 RootData = 0x00000004;
constexpr quint32 RootExtended = 0x00000008;
constexpr quint32 FramingData = 0x00000002;
constexpr quint32 FramingSync = 0x00000001;

void Put16(QByteArray& p, int at, int value)
{
    p[at] = char(value >> 8);
    p[at + 1] = char(value);
}

void Put32(QByteArray& p, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[at + i] = char(value >> (24 - 8 * i));
}

// A PDU's flags (0x7) and its length, counted from `at` to the end.
void PutFlagsLength(QByteArray& p, int at)
{
    // The length is taken from p.size(), so the packet must have its final size before this runs.
    // With 512 slots the packet is 638 bytes: at 16 the length is 622 and the field 0x726E.
    Put16(p, at, 0x7000 | int(p.size() - at));
}

void PutRoot(QByteArray& p, quint32 vector, const QUuid& cid)
{
    Put16(p, 0, 0x0010);
    Put16(p, 2, 0x0000);
    std::memcpy(p.data() + 4, "ASC-E1.17\0\0\0", 12);
    PutFlagsLength(p, 16);
    Put32(p, 18, vector);
    const QByteArray id = cid.toRfc4122();
    std::memcpy(p.data() + 22, id.constData(), 16);
}

QByteArray NameBytes(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= MaxSourceNameBytes)
        return utf8;
    // Cut before a character's continuation bytes, never through one.
    qsizetype end = MaxSourceNameBytes;
    // utf8[end] is the first byte left out; if it continues a character, the cut moves back to
    // that character's lead byte. With 62 ASCII letters and a two-byte letter, end goes from 63 to
    // 62 and the whole letter is dropped.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

}

QByteArray dataPacket(const Source& source, int universe, quint8 sequence, const QByteArray& data, quint8 options)
{
    const qsizetype count = qMin<qsizetype>(data.size(), MaxSlots);
    QByteArray p(DataHeaderSize + count, '\0');
    PutRoot(p, RootData, source.cid);
    PutFlagsLength(p, 38);
    Put32(p, 40, FramingData);
    const QByteArray name = NameBytes(source.name);
    // The name has bytes 44 to 107; at most 63 are copied, so a zero always ends it.
    std::memcpy(p.data() + 44, name.constData(), std::size_t(name.size()));
    p[108] = char(qBound(0, source.priority, MaxPriority));
    Put16(p, 109, source.syncUniverse);
    p[111] = char(sequence);
    p[112] = char(options);
    Put16(p, 113, universe);
    PutFlagsLength(p, 115);
    p[117] = char(0x02);
    p[118] = char(0xA1);
    Put16(p, 119, 0x0000);
    Put16(p, 121, 0x0001);
    // One more than the slots, as the start code at 125 is counted with them.
    Put16(p, 123, int(count + 1));
    p[125] = 0; // the DMX start code: dimmer data
    std::memcpy(p.data() + DataHeaderSize, data.constData(), std::size_t(count));
    return p;
}

QByteArray syncPacket(const QUuid& cid, int syncUniverse, quint8 sequence)
{
    QByteArray p(SyncPacketSize, '\0');
    PutRoot(p, RootExtended, cid);
    PutFlagsLength(p, 38);
    Put32(p, 40, FramingSync);
    p[44] = char(sequence);
    Put16(p, 45, syncUniverse);
    return p;
}

int universeCount(qsizetype channels, int slotsPerUniverse)
{
    if (slotsPerUniverse < 1)
        return 0;
    return int(qMax<qsizetype>(1, (channels + slotsPerUniverse - 1) / slotsPerUniverse));
}

QList<QByteArray> frameDatagrams(const Source& source, int startUniverse, int slotsPerUniverse,
                                 const QByteArray& channels, quint8 sequence, quint8 options)
{
    // Gives 0 for a slot count below 1 instead of dividing by it, so it can run before the check.
    const int count = universeCount(channels.size(), slotsPerUniverse);
    if (slotsPerUniverse < 1 || slotsPerUniverse > MaxSlots || startUniverse < MinUniverse
        || qint64(startUniverse) + count - 1 > MaxUniverse)
        return {};
    QList<QByteArray> out;
    out.reserve(count + 1);
    for (int u = 0; u < count; ++u)
        out.append(dataPacket(source, startUniverse + u, sequence, channels.mid(qsizetype(u) * slotsPerUniverse, slotsPerUniverse), options));
    // A syncUniverse of 0 is below MinUniverse, so no sync packet is added.
    if (source.syncUniverse >= MinUniverse && source.syncUniverse <= MaxUniverse)
        out.append(syncPacket(source.cid, source.syncUniverse, sequence));
    return out;
}

QHostAddress multicastAddress(int universe)
{
    // The universe fills the low 16 bits: 258 is 0x0102, so the last two parts are 1 and 2.
    return QHostAddress(quint32(0xEFFF0000u | (quint32(universe) & 0xFFFFu)));
}

}
}
}
