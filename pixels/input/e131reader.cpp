/*
 * Reads one datagram as an E1.31 data or sync packet and returns its fields, or a Packet that
 * carries the reason for the drop. The layers are checked from the outside in: preamble, root,
 * framing, then DMP for data, each with a size check before its fields are read. No state is kept,
 * so judging sequence numbers and choosing among sources is up to the caller.
 */
#include <panneau/e131.h>
#include <panneau/e131reader.h>

#include <cstring>

namespace Panneau {
namespace Leds {
namespace E131 {

namespace {

constexpr char AcnId[] = "ASC-E1.17\0\0\0";
constexpr int AcnIdSize = 12;
constexpr quint32 RootData = 0x00000004;
constexpr quint32 RootExtended = 0x00000008;
// The draft standard's root vector, with a framing layer of its own.
constexpr quint32 RootDraft = 0x00000003;
constexpr quint32 FramingData = 0x00000002;
constexpr quint32 FramingSync = 0x00000001;
constexpr int RootStart = 16;
constexpr int FramingStart = 38;
constexpr int DmpStart = 115;

Packet Dropped(InputDrop drop)
{
    Packet packet;
    packet.drop = drop;
    return packet;
}

// A view of the datagram that reads numbers high byte first. It neither owns the bytes nor checks
// bounds: the caller must have checked the size first, and the datagram must outlive it.
struct Bytes
{
    const unsigned char* d;
    qsizetype size;
    int u16(int at) const { return d[at] << 8 | d[at + 1]; }
    quint32 u32(int at) const
    {
        return quint32(d[at]) << 24 | quint32(d[at + 1]) << 16 | quint32(d[at + 2]) << 8 | quint32(d[at + 3]);
    }
    // A PDU's length (the low 12 bits after the flags 0x7) against what
    // the datagram holds from `at` on.
    InputDrop pduLength(int at) const
    {
        // Each layer has to reach exactly to the end of the datagram. In one of 638 bytes, the
        // root layer at 16 must declare 622, which is 0x26E, so its two bytes are 72 6E.
        if ((d[at] & 0xF0) != 0x70)
            return InputDrop::Junk;
        const qsizetype length = u16(at) & 0x0FFF;
        if (length > size - at)
            return InputDrop::Truncated;
        return length < size - at ? InputDrop::Junk : InputDrop::None;
    }
};

// The name's field is 64 bytes and need not end in a null, so the count stops at whichever comes
// first. The caller must have checked that all 64 are there.
QString SourceName(const unsigned char* d)
{
    const char* name = reinterpret_cast<const char*>(d);
    qsizetype length = 0;
    while (length < 64 && name[length] != '\0')
        ++length;
    return QString::fromUtf8(name, length);
}

}

Packet readPacket(const QByteArray& datagram)
{
    const Bytes b { reinterpret_cast<const unsigned char*>(datagram.constData()), datagram.size() };
    // The preamble and the ACN packet identifier, as far as they came.
    static const unsigned char Preamble[] = { 0x00, 0x10, 0x00, 0x00 };
    // A datagram shorter than this is compared as far as it goes, so a short one that begins
    // rightly passes here and is dropped as truncated below.
    const qsizetype known = qMin<qsizetype>(b.size, 4 + AcnIdSize);
    for (qsizetype i = 0; i < known; ++i) {
        const unsigned char want = i < 4 ? Preamble[i] : static_cast<unsigned char>(AcnId[i - 4]);
        if (b.d[i] != want)
            return Dropped(InputDrop::Junk);
    }
    if (b.size > MaxPacketSize)
        return Dropped(InputDrop::Oversized);
    // From here on the root layer is whole: its length at 16, its vector at 18 and the CID in
    // bytes 22 to 37.
    if (b.size < FramingStart)
        return Dropped(InputDrop::Truncated);
    if (const InputDrop root = b.pduLength(RootStart); root != InputDrop::None)
        return Dropped(root);
    const quint32 rootVector = b.u32(18);
    if (rootVector == RootDraft)
        return Dropped(InputDrop::Version);
    if (rootVector != RootData && rootVector != RootExtended)
        return Dropped(InputDrop::Unsupported);
    // Six bytes hold the framing layer's length and its vector, which ends at byte 43.
    if (b.size < FramingStart + 6)
        return Dropped(InputDrop::Truncated);
    if (const InputDrop framing = b.pduLength(FramingStart); framing != InputDrop::None)
        return Dropped(framing);
    const quint32 framingVector = b.u32(40);
    Packet packet;
    packet.cid = QUuid::fromRfc4122(QByteArrayView(datagram.constData() + 22, 16));
    // The extended root vector carries sync packets, which have no DMP layer and so return before
    // the data checks.
    if (rootVector == RootExtended) {
        if (framingVector != FramingSync)
            return Dropped(InputDrop::Unsupported); // universe discovery
        if (b.size < SyncPacketSize)
            return Dropped(InputDrop::Truncated);
        packet.kind = Packet::Sync;
        packet.sequence = b.d[44];
        packet.syncUniverse = b.u16(45);
        if (packet.syncUniverse < MinUniverse || packet.syncUniverse > MaxUniverse)
            return Dropped(InputDrop::Universe);
        packet.drop = InputDrop::None;
        return packet;
    }
    if (framingVector != FramingData)
        return Dropped(InputDrop::Junk);
    if (b.size < DataHeaderSize)
        return Dropped(InputDrop::Truncated);
    if (const InputDrop dmp = b.pduLength(DmpStart); dmp != InputDrop::None)
        return Dropped(dmp);
    // The fixed fields of the DMP layer: the vector, the address and data type, a first address of
    // 0 and an increment of 1.
    if (b.d[117] != 0x02 || b.d[118] != 0xA1 || b.u16(119) != 0 || b.u16(121) != 1)
        return Dropped(InputDrop::Junk);
    // The count takes in the start code at byte 125, ahead of the channels: 511 means 510
    // channels, hence the limit of one above MaxSlots and the count - 1 below.
    const int count = b.u16(123);
    if (count < 1 || count > MaxSlots + 1)
        return Dropped(count < 1 ? InputDrop::Junk : InputDrop::Oversized);
    if (count > b.size - 125)
        return Dropped(InputDrop::Truncated);
    if (count < b.size - 125)
        return Dropped(InputDrop::Junk);
    packet.sourceName = SourceName(b.d + 44);
    packet.priority = b.d[108];
    if (packet.priority > MaxPriority)
        return Dropped(InputDrop::Junk);
    packet.syncUniverse = b.u16(109);
    packet.sequence = b.d[111];
    packet.options = b.d[112];
    packet.universe = b.u16(113);
    // Checked for a terminating packet as well, so the caller can rely on the range whenever the
    // packet is valid.
    if (packet.universe < MinUniverse || packet.universe > MaxUniverse)
        return Dropped(InputDrop::Universe);
    // A terminating packet counts whatever it carries.
    if (!packet.terminated() && ((packet.options & PreviewData) || b.d[125] != 0))
        return Dropped(InputDrop::Unsupported);
    packet.data = datagram.mid(DataHeaderSize, count - 1);
    packet.drop = InputDrop::None;
    return packet;
}

}
}
}
