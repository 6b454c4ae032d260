// Any frame and settings through the LED encoders: nothing may crash, and
// what comes out must give the frame back to a receiver: DDP's payloads at
// their offsets, E1.31's and Art-Net's universes in order, each strand a
// visit of every spot of its region once, and a limited frame within its
// budget.

#include <panneau/artnet.h>
#include <panneau/ddp.h>
#include <panneau/e131.h>
#include <panneau/ledframe.h>
#include <panneau/strandlayout.h>

#include <QSet>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

using namespace Panneau::Leds;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "led_encoder_fuzzer: %s\n", what);
    std::abort();
}

// Reads two bytes, high byte first: 0x01 0x2C gives 300. The casts keep a byte above 0x7F from
// being sign-extended where char is signed. Nothing checks the length here, so p must hold at + 2
// bytes.
int U16(const QByteArray& p, int at)
{
    return static_cast<unsigned char>(p[at]) << 8 | static_cast<unsigned char>(p[at + 1]);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Twelve bytes of settings come first and the rest is the frame, so an input of exactly 12
    // tests an empty frame.
    if (size < 12)
        return 0;
    const auto byte = [&](int i) { return int(data[i]); };
    const QByteArray frame(reinterpret_cast<const char*>(data) + 12, qsizetype(size - 12));

    // Width and height run from 0 to 39, so empty regions are tried too. Byte 4 holds three
    // choices: 0x86 gives corner 2 (134 % 4), direction 1 (33 % 2) and, from its top bit, true.
    const StrandLayout layout { QRect(byte(0) % 8, byte(1) % 8, byte(2) % 40, byte(3) % 40), StartCorner(byte(4) % 4),
                                StrandDirection(byte(4) / 4 % 2), (byte(4) & 0x80) != 0 };
    const QList<QPoint> spots = strandSpots(layout);
    // The right count, with no spot outside the region and none repeated, proves that each spot is
    // visited exactly once.
    if (spots.size() != qsizetype(layout.region.width()) * layout.region.height())
        Fail("a strand's length is not its region's spots");
    QSet<quint32> seen;
    for (const QPoint& p : spots) {
        if (!layout.region.contains(p) || seen.contains(quint32(p.x()) << 16 | quint32(p.y())))
            Fail("a strand leaves its region or visits a spot twice");
        seen.insert(quint32(p.x()) << 16 | quint32(p.y()));
    }

    FrameOptions options;
    options.colorOrder = ColorOrder(byte(5) % 6);
    options.gamma = 0.1 + byte(6) / 50.0;
    options.brightness = byte(7) % 101;
    options.milliampsPerLed = 1 + byte(8);
    options.maxMilliamps = byte(9) * 40;
    const QByteArray shaped = shapeFrame(frame, options);
    if (shaped.size() != frame.size() - frame.size() % 3)
        Fail("a shaped frame is not the frame's whole pixels");
    const qint64 idle = shaped.size() / 3 * IdleMilliampsPerLed;
    // A limit of 0, or one below the idle draw of all pixels, is not held against the frame.
    if (options.maxMilliamps > 0 && options.maxMilliamps >= idle && estimatedMilliamps(shaped, options.milliampsPerLed) > options.maxMilliamps)
        Fail("a limited frame draws more than its limit");

    QByteArray joined;
    const QList<QByteArray> ddp = Ddp::datagrams(frame, byte(10));
    for (qsizetype i = 0; i < ddp.size(); ++i) {
        const QByteArray& d = ddp[i];
        // The offset is four bytes, high byte first. It must equal the number of bytes joined so
        // far, so a gap, an overlap or a swapped packet fails at once.
        const quint32 offset = quint32(U16(d, 4)) << 16 | quint32(U16(d, 6));
        const bool push = static_cast<unsigned char>(d[0]) & Ddp::Push;
        if (offset != quint32(joined.size()) || U16(d, 8) != d.size() - Ddp::HeaderSize || d.size() - Ddp::HeaderSize > Ddp::MaxPayload
            || push != (i == ddp.size() - 1))
            Fail("a DDP packet's offset, length or push flag is wrong");
        joined += d.mid(Ddp::HeaderSize);
    }
    if (joined != frame)
        Fail("DDP's payloads do not give the frame back");

    const int perUniverse = 1 + byte(11) % 512;
    const int start = U16(QByteArray(reinterpret_cast<const char*>(data), 12), 2);
    const E131::Source source { QUuid(), QStringLiteral("fuzz"), byte(10), byte(1) };
    const QList<QByteArray> e131 = E131::frameDatagrams(source, start, perUniverse, frame, quint8(byte(10)));
    joined.clear();
    for (const QByteArray& p : e131) {
        // The top four bits are the flags 0x7 and the low twelve count the bytes from 16 on: a
        // packet of 638 bytes holds 0x726E.
        if (U16(p, 16) != (0x7000 | (p.size() - 16)))
            Fail("an E1.31 root length is wrong");
        if (p.size() >= E131::DataHeaderSize && U16(p, 42) == 2) {
            // The count includes the start code, which lies within the header: 510 bytes of colour
            // are announced as 511.
            if (U16(p, 123) != p.size() - E131::DataHeaderSize + 1 || p.size() - E131::DataHeaderSize > perUniverse)
                Fail("an E1.31 data packet's slot count is wrong");
            joined += p.mid(E131::DataHeaderSize);
        }
    }
    if (!e131.isEmpty() && joined != frame)
        Fail("E1.31's universes do not give the frame back");

    const int artPerUniverse = 2 * (1 + byte(11) % 256);
    const QList<QByteArray> artnet = ArtNet::frameDatagrams(start & 0x7FFF, artPerUniverse, frame, quint8(byte(10)), byte(5) & 1);
    joined.clear();
    for (const QByteArray& p : artnet) {
        if (p.size() == ArtNet::SyncPacketSize)
            continue;
        const int length = U16(p, 16);
        if (length % 2 != 0 || length < ArtNet::MinLength || length > ArtNet::MaxLength || length != p.size() - ArtNet::HeaderSize)
            Fail("an ArtDmx length is wrong");
        joined += p.mid(ArtNet::HeaderSize);
    }
    // Only the frame's own length is compared, since padding to an even length may follow it: 7
    // bytes can arrive as 8.
    if (!artnet.isEmpty() && joined.left(frame.size()) != frame)
        Fail("Art-Net's universes do not give the frame back");
    return 0;
}
