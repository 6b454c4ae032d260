// The datagrams of each protocol, read back field by field at the offsets
// their standards give.
#include <panneau/artnet.h>
#include <panneau/ddp.h>
#include <panneau/e131.h>

#include <gtest/gtest.h>

#include <QUuid>

using namespace Panneau::Leds;

namespace {

// char may be signed, so a byte such as 0xA1 would otherwise read as a negative number.
int U8(const QByteArray& p, int at) { return static_cast<unsigned char>(p.at(at)); }
// High byte first, as the multi-byte fields read with these helpers are sent.
int U16(const QByteArray& p, int at) { return U8(p, at) << 8 | U8(p, at + 1); }
quint32 U32(const QByteArray& p, int at) { return quint32(U16(p, at)) << 16 | quint32(U16(p, at + 2)); }

// Bytes that show a misplaced packet. i * 7 alone would repeat every 256 bytes; i / 251 shifts the
// pattern as it goes on, so byte 0 is 0 while byte 256 is 1.
QByteArray Frame(int leds)
{
    QByteArray frame(leds * 3, '\0');
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = char(i * 7 + i / 251);
    return frame;
}

struct DdpCase
{
    int leds;
    int packets;
};

class DdpTest : public testing::TestWithParam<DdpCase>
{
};

// Joins the payloads again and compares them with the frame, so a lost, repeated or swapped piece
// shows even where each header is right.
TEST_P(DdpTest, PayloadsOfAtMost480PixelsThePushOnTheLast)
{
    const QByteArray frame = Frame(GetParam().leds);
    const QList<QByteArray> datagrams = Ddp::datagrams(frame, 9);
    ASSERT_EQ(datagrams.size(), GetParam().packets);
    QByteArray joined;
    for (int i = 0; i < datagrams.size(); ++i) {
        const QByteArray& d = datagrams[i];
        const bool last = i == datagrams.size() - 1;
        // The lowest bit is the push flag. Only the last packet may carry it, since it tells the
        // receiver that the frame is complete.
        EXPECT_EQ(U8(d, 0), last ? 0x41 : 0x40) << i;
        EXPECT_EQ(U8(d, 1), 9);
        EXPECT_EQ(U8(d, 2), 0x0B);
        EXPECT_EQ(U8(d, 3), 1);
        // The offset counts bytes, not pixels, and equals the payload joined so far: the second
        // packet of 481 LEDs starts at 1440.
        EXPECT_EQ(U32(d, 4), quint32(joined.size())) << "byte offset of packet " << i;
        // The length field leaves out the 10 header bytes.
        EXPECT_EQ(U16(d, 8), d.size() - 10);
        EXPECT_LE(d.size() - 10, 1440);
        joined += d.mid(10);
    }
    EXPECT_EQ(joined, frame);
}

// The cases stand around the limit of 480 pixels, or 1440 bytes: 481 LEDs need a second packet for
// 3 bytes, and 8192 need 17 full ones and an 18th. An empty frame still gives one packet, with the
// push flag.
INSTANTIATE_TEST_SUITE_P(Frames, DdpTest,
                         testing::Values(DdpCase { 0, 1 }, DdpCase { 1, 1 }, DdpCase { 480, 1 }, DdpCase { 481, 2 },
                                         DdpCase { 960, 2 }, DdpCase { 8192, 18 }),
                         [](const testing::TestParamInfo<DdpCase>& info) { return "Leds" + std::to_string(info.param.leds); });

// The sequence goes from 15 back to 1 and leaves out 0; from 0 it enters the range at 1.
TEST(Ddp, SequenceRunsOneToFifteen)
{
    EXPECT_EQ(Ddp::nextSequence(1), 2);
    EXPECT_EQ(Ddp::nextSequence(15), 1);
    EXPECT_EQ(Ddp::nextSequence(0), 1);
}

// One frame's division into universes. lastSlots is the number of colour bytes in the last
// universe; the others hold perUniverse.
struct UniverseCase
{
    int leds;
    int perUniverse;
    int universes;
    int lastSlots;
};

class E131Test : public testing::TestWithParam<UniverseCase>
{
};

// Checks each packet's header and then the joined colour bytes. The arguments are picked to be
// told apart in the packet: priority 150, first universe 7, sequence 200.
TEST_P(E131Test, ConsecutiveUniversesEachAWholePacket)
{
    const UniverseCase& c = GetParam();
    const QByteArray frame = Frame(c.leds);
    const E131::Source source { QUuid::fromString(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}")),
                                QStringLiteral("window sign"), 150, 0 };
    const QList<QByteArray> packets = E131::frameDatagrams(source, 7, c.perUniverse, frame, 200);
    ASSERT_EQ(packets.size(), c.universes);
    QByteArray joined;
    for (int u = 0; u < packets.size(); ++u) {
        const QByteArray& p = packets[u];
        const int count = u == packets.size() - 1 ? c.lastSlots : c.perUniverse;
        // 125 bytes of headers, the start code at 125, then the slots.
        ASSERT_EQ(p.size(), 126 + count);
        EXPECT_EQ(U16(p, 0), 0x0010);
        EXPECT_EQ(p.mid(4, 12), QByteArray("ASC-E1.17\0\0\0", 12));
        // The low 12 bits hold the length from this field to the end of the packet, and the 7
        // stands above them. The fields at 38 and 115 follow the same rule from their own
        // positions, so each depends on the slot count.
        EXPECT_EQ(U16(p, 16), 0x7000 | (p.size() - 16));
        EXPECT_EQ(U32(p, 18), 4u);
        EXPECT_EQ(p.mid(22, 16), source.cid.toRfc4122());
        EXPECT_EQ(U16(p, 38), 0x7000 | (p.size() - 38));
        EXPECT_EQ(U32(p, 40), 2u);
        EXPECT_EQ(p.mid(44, 64), QByteArray("window sign").leftJustified(64, '\0'));
        EXPECT_EQ(U8(p, 108), 150);
        // The source names no synchronization universe, which is sent as 0.
        EXPECT_EQ(U16(p, 109), 0);
        EXPECT_EQ(U8(p, 111), 200);
        EXPECT_EQ(U8(p, 112), 0);
        // All universes of a frame carry the same sequence number.
        EXPECT_EQ(U16(p, 113), 7 + u);
        EXPECT_EQ(U16(p, 115), 0x7000 | (p.size() - 115));
        EXPECT_EQ(U8(p, 117), 0x02);
        EXPECT_EQ(U8(p, 118), 0xA1);
        EXPECT_EQ(U16(p, 119), 0);
        EXPECT_EQ(U16(p, 121), 1);
        // One more than the colour bytes, because the start code at 125 is counted as well.
        EXPECT_EQ(U16(p, 123), count + 1);
        EXPECT_EQ(U8(p, 125), 0);
        joined += p.mid(126);
    }
    EXPECT_EQ(joined, frame);
}

// 171 LEDs are 513 bytes: at 510 slots 3 bytes go to a second universe, at 512 slots 1 byte does,
// which splits an LED. 8192 LEDs are 24576 bytes, 48 universes of 510 and 96 bytes in a 49th.
INSTANTIATE_TEST_SUITE_P(Universes, E131Test,
                         testing::Values(UniverseCase { 170, 510, 1, 510 }, UniverseCase { 171, 510, 2, 3 },
                                         UniverseCase { 171, 512, 2, 1 }, UniverseCase { 340, 510, 2, 510 },
                                         UniverseCase { 8192, 510, 49, 96 }, UniverseCase { 3, 3, 3, 3 }),
                         [](const testing::TestParamInfo<UniverseCase>& info) {
                             // The slots belong in the name because 171 LEDs occur twice, and test
                             // names must be unique within a suite.
                             return "Leds" + std::to_string(info.param.leds) + "Slots" + std::to_string(info.param.perUniverse);
                         });

// 200 LEDs are 600 bytes, so two data packets of 510 and 90 slots come first. The sync packet
// follows them, so that receivers have the whole frame before they are told to show it.
TEST(E131, SyncUniverseInEveryPacketAndASyncPacketLast)
{
    const E131::Source source { QUuid::createUuid(), QStringLiteral("s"), 100, 900 };
    const QList<QByteArray> packets = E131::frameDatagrams(source, 1, 510, Frame(200), 42);
    ASSERT_EQ(packets.size(), 3);
    EXPECT_EQ(U16(packets[0], 109), 900);
    EXPECT_EQ(U16(packets[1], 109), 900);
    const QByteArray& sync = packets[2];
    ASSERT_EQ(sync.size(), 49);
    // Lengths run to the packet's end here too: 49 - 16 = 33, and 49 - 38 = 11 below.
    EXPECT_EQ(U16(sync, 16), 0x7000 | 33);
    EXPECT_EQ(U32(sync, 18), 8u);
    EXPECT_EQ(sync.mid(22, 16), source.cid.toRfc4122());
    EXPECT_EQ(U16(sync, 38), 0x7000 | 11);
    EXPECT_EQ(U32(sync, 40), 1u);
    // The sync packet repeats the sequence number given for the frame.
    EXPECT_EQ(U8(sync, 44), 42);
    EXPECT_EQ(U16(sync, 45), 900);
}

// A frame that does not fit the universe range, or asks for more than 512 slots in a universe,
// gives an empty list, not the part that would fit.
TEST(E131, TerminationAndTheUniverseRange)
{
    const E131::Source source { QUuid::createUuid(), QStringLiteral("s"), 100, 0 };
    const QList<QByteArray> stop = E131::frameDatagrams(source, 10, 510, Frame(10), 1, E131::StreamTerminated);
    ASSERT_EQ(stop.size(), 1);
    // The option byte, which is 0 in an ordinary data packet.
    EXPECT_EQ(U8(stop[0], 112), 0x40);
    // Two universes from 63999 would need a 64000th.
    EXPECT_TRUE(E131::frameDatagrams(source, 63999, 510, Frame(171), 1).isEmpty());
    // 170 LEDs fill exactly 510 slots, so the last universe is enough.
    EXPECT_EQ(E131::frameDatagrams(source, 63999, 510, Frame(170), 1).size(), 1);
    EXPECT_TRUE(E131::frameDatagrams(source, 0, 510, Frame(1), 1).isEmpty());
    EXPECT_TRUE(E131::frameDatagrams(source, 1, 513, Frame(1), 1).isEmpty());
}

// The universe's high and low byte become the group's last two numbers: 256 is 0x0100 and gives 1
// and 0, 63999 is 0xF9FF and gives 249 and 255.
TEST(E131, MulticastGroupOfAUniverse)
{
    EXPECT_EQ(E131::multicastAddress(1).toString(), QStringLiteral("239.255.0.1"));
    EXPECT_EQ(E131::multicastAddress(256).toString(), QStringLiteral("239.255.1.0"));
    EXPECT_EQ(E131::multicastAddress(63999).toString(), QStringLiteral("239.255.249.255"));
}

TEST(E131, ALongSourceNameIsCutBetweenCharacters)
{
    // This letter takes two bytes in UTF-8, so the name is 80 bytes long for a field of 64. A
    // plain cut at 63 bytes would leave half a character at the end.
    const E131::Source source { QUuid::createUuid(), QString(40, QChar(0x00E9)), 100, 0 };
    const QByteArray name = E131::dataPacket(source, 1, 0, Frame(1)).mid(44, 64);
    // 31 two-byte characters fit before the terminating zero; the 32nd
    // would leave no room for it.
    EXPECT_EQ(name, QString(31, QChar(0x00E9)).toUtf8().leftJustified(64, '\0'));
}

struct ArtDmxCase
{
    int bytes;
    int length;
};

// Odd lengths go up to the next even one, an empty packet is sent with 2 bytes, and anything
// beyond 512 is cut off.
TEST(ArtNet, LengthsAreEvenFromTwoTo512)
{
    const ArtDmxCase cases[] = { { 0, 2 }, { 1, 2 }, { 3, 4 }, { 510, 510 }, { 511, 512 }, { 512, 512 }, { 600, 512 } };
    for (const ArtDmxCase& c : cases) {
        // 600 bytes to cut from, enough for the longest case.
        const QByteArray data = Frame(1).repeated(200).left(c.bytes);
        const QByteArray p = ArtNet::dmxPacket(ArtNet::portAddress(1, 2, 3), 77, data);
        ASSERT_EQ(p.size(), 18 + c.length) << c.bytes;
        EXPECT_EQ(p.left(8), QByteArray("Art-Net\0", 8));
        // The operation code goes low byte first, 0x5000 as 00 50, unlike the protocol version and
        // the length, which go high byte first.
        EXPECT_EQ(U8(p, 8), 0x00);
        EXPECT_EQ(U8(p, 9), 0x50);
        EXPECT_EQ(U16(p, 10), 14);
        EXPECT_EQ(U8(p, 12), 77);
        // Net 1, sub-net 2 and universe 3 make port address 0x123, sent with its low byte first.
        EXPECT_EQ(U8(p, 14), 0x23) << "sub-net and universe";
        EXPECT_EQ(U8(p, 15), 0x01) << "net";
        EXPECT_EQ(U16(p, 16), c.length);
        // Splits the payload into the bytes given and the zeros that fill it up; for 600 bytes the
        // given part ends at 512 and no filling remains.
        const int given = qMin(c.bytes, 512);
        EXPECT_EQ(p.mid(18, given), data.left(given));
        EXPECT_EQ(p.mid(18 + given), QByteArray(c.length - given, '\0'));
    }
}

// 341 LEDs are 1023 bytes: two packets of 510 and one of 3, then the sync packet, which makes
// four.
TEST(ArtNet, FrameOnConsecutivePortAddressesThenSync)
{
    const QList<QByteArray> packets = ArtNet::frameDatagrams(ArtNet::portAddress(0, 0, 15), 510, Frame(341), 5, true);
    ASSERT_EQ(packets.size(), 4);
    EXPECT_EQ(U8(packets[0], 14) | U8(packets[0], 15) << 8, 0x00F);
    EXPECT_EQ(U8(packets[1], 14) | U8(packets[1], 15) << 8, 0x010) << "the universe carries into the sub-net";
    EXPECT_EQ(U8(packets[2], 14) | U8(packets[2], 15) << 8, 0x011);
    EXPECT_EQ(U16(packets[2], 16), 4) << "341 LEDs leave 3 bytes, sent as 4";
    // The explicit length is needed because the packet contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(packets[3], QByteArray("Art-Net\0\x00\x52\x00\x0e\x00\x00", 14));
    // 0x7FFF is the highest port address, and 171 LEDs at 510 slots need a second one. As with
    // E1.31, the result is then an empty list.
    EXPECT_TRUE(ArtNet::frameDatagrams(0x7FFF, 510, Frame(171), 1, false).isEmpty());
    EXPECT_TRUE(ArtNet::frameDatagrams(0, 509, Frame(1), 1, false).isEmpty());
}

}
