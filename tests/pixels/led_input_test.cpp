// The frame receiver fed by hand: the library's own encoders make what a
// sender sends, and each row of a table breaks one rule of a protocol.

#include <panneau/artnet.h>
#include <panneau/artnetreader.h>
#include <panneau/ddp.h>
#include <panneau/ddpreader.h>
#include <panneau/e131.h>
#include <panneau/e131reader.h>
#include <panneau/framereceiver.h>

#include <QUuid>

#include <gtest/gtest.h>

using namespace Panneau::Leds;

namespace {

// Each byte is (i * 7 + seed * 31) mod 256, so seed 1 begins 31, 38, 45. Frames made with seeds 1
// and 2 differ at every byte, and stale bytes of the one can't pass for the other.
QByteArray Frame(int bytes, int seed)
{
    QByteArray frame(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        frame[i] = char((i * 7 + seed * 31) & 0xFF);
    return frame;
}

// The packet comes by value, so the write lands in a copy and one good packet serves a whole
// table.
QByteArray Changed(QByteArray packet, int at, char value)
{
    packet[at] = value;
    return packet;
}

}

// Art-Net: a frame over three port-addresses shows when its last one
// comes; once ArtSyncs come, only on the sync; packets of another
// operation, version or port-address, cut short or too long are counted
// and change nothing.
TEST(ArtNetInput, ShowsItsUniversesAndCountsWhatItDrops)
{
    // 250 bytes at 100 a universe give parts of 100, 100 and 50 bytes, hence three datagrams.
    FrameReceiver receiver({ Protocol::ArtNet, ArtNet::portAddress(0, 1, 2), 100, 250, 2500 });
    const QByteArray first = Frame(250, 1);
    const QList<QByteArray> datagrams = ArtNet::frameDatagrams(receiver.settings().startUniverse, 100, first, 1, false);
    ASSERT_EQ(datagrams.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(receiver.take(datagrams[i], "10.0.0.5:6454", 0), InputDrop::None);
        EXPECT_EQ(receiver.hasFrame(), i == 2);
    }
    EXPECT_EQ(receiver.takeFrame(), first);

    const QByteArray dmx = datagrams[0];
    // In Art-Net's layout dmx is an 18-byte header and 100 slots. Cut at 11 it ends inside the
    // version field; cut at 60 it has its header but only 42 slots. Byte 11 is the low half of the
    // version, 14 when valid, and byte 9 the high half of the little-endian opcode. The start
    // universe plus 3 is the first past the frame's three.
    const struct
    {
        QByteArray datagram;
        InputDrop drop;
    } refused[] = {
        { QByteArray("Art-Nix", 8) + dmx.mid(8), InputDrop::Junk },
        { dmx.left(11), InputDrop::Truncated },
        { dmx.left(60), InputDrop::Truncated },
        { dmx + QByteArray(600, 'x'), InputDrop::Oversized },
        { Changed(dmx, 11, 13), InputDrop::Version },
        { Changed(dmx, 9, 0x20), InputDrop::Unsupported }, // ArtPoll
        { ArtNet::dmxPacket(receiver.settings().startUniverse + 3, 2, first), InputDrop::Universe },
    };
    for (const auto& row : refused)
        EXPECT_EQ(receiver.take(row.datagram, "10.0.0.5:6454", 10), row.drop) << row.datagram.toHex().toStdString();
    EXPECT_EQ(receiver.take(datagrams[0], "10.0.0.6:6454", 10), InputDrop::Source);
    EXPECT_FALSE(receiver.hasFrame());

    const QByteArray second = Frame(250, 2);
    const QList<QByteArray> synced = ArtNet::frameDatagrams(receiver.settings().startUniverse, 100, second, 2, true);
    // The encoder puts the ArtSync last. Sent ahead of the data, it makes the receiver wait, so
    // the three universes that follow must not show by themselves.
    ASSERT_EQ(receiver.take(synced.last(), "10.0.0.5:6454", 20), InputDrop::None);
    for (int i = 0; i < 3; ++i)
        receiver.take(synced[i], "10.0.0.5:6454", 20);
    EXPECT_FALSE(receiver.hasFrame()) << "waits for the sync";
    receiver.take(synced.last(), "10.0.0.5:6454", 21);
    ASSERT_TRUE(receiver.hasFrame());
    EXPECT_EQ(receiver.takeFrame(), second);
    EXPECT_EQ(receiver.frames(), 2);
    // Refused packets count too: 3 for the first frame, then 7 rows and 1 from the other source,
    // then a sync, 3 universes and a sync.
    EXPECT_EQ(receiver.packets(), 3 + 8 + 5);
    for (const auto& row : refused)
        EXPECT_GE(receiver.drops(row.drop), 1);
}

// E1.31 with a sync universe: the universes wait for the holding source's
// sync packet; a sync from another source, or on another universe, shows
// nothing; the source lets go after the timeout.
TEST(E131Input, ShowsOnTheSyncOfTheSourceThatHolds)
{
    // 600 bytes at 510 a universe fill universe 7 and leave 90 bytes for 8; the third datagram is
    // the sync on universe 99.
    FrameReceiver receiver({ Protocol::E131, 7, 510, 600, 1000 });
    E131::Source source { QUuid::createUuid(), QStringLiteral("desk"), 100, 99 };
    const QByteArray frame = Frame(600, 3);
    const QList<QByteArray> datagrams = E131::frameDatagrams(source, 7, 510, frame, 1);
    ASSERT_EQ(datagrams.size(), 3);
    receiver.take(datagrams[0], "a", 0);
    receiver.take(datagrams[1], "a", 0);
    EXPECT_FALSE(receiver.hasFrame());
    // Each bad sync is wrong in one way: the first has the right universe but a fresh CID, the
    // second the right CID but universe 98.
    EXPECT_EQ(receiver.take(E131::syncPacket(QUuid::createUuid(), 99, 1), "b", 1), InputDrop::Source);
    EXPECT_EQ(receiver.take(E131::syncPacket(source.cid, 98, 1), "a", 1), InputDrop::Universe);
    EXPECT_FALSE(receiver.hasFrame());
    EXPECT_EQ(receiver.take(datagrams[2], "a", 2), InputDrop::None);
    ASSERT_TRUE(receiver.hasFrame());
    EXPECT_EQ(receiver.takeFrame(), frame);
    EXPECT_EQ(receiver.holder().name, "desk");

    const QList<StreamEvent> started = receiver.takeEvents();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].kind, StreamEvent::Started);
    // The last accepted packet came at 2 and the timeout is 1000. The hold survives 1001 and ends
    // at 1002 itself.
    EXPECT_EQ(receiver.nextExpiry(), 1002);
    receiver.expire(1001);
    EXPECT_TRUE(receiver.holding());
    receiver.expire(1002);
    EXPECT_FALSE(receiver.holding());
    const QList<StreamEvent> stopped = receiver.takeEvents();
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_EQ(stopped[0].reason, "timeout");
}

// The readers' layers, each broken in turn.
TEST(E131Reader, RefusesEachBrokenLayer)
{
    const E131::Source source { QUuid::createUuid(), QStringLiteral("desk"), 100, 0 };
    const QByteArray good = E131::dataPacket(source, 1, 5, QByteArray(10, '\1'));
    ASSERT_TRUE(E131::readPacket(good).isValid());
    EXPECT_EQ(E131::readPacket(good).data, QByteArray(10, '\1'));
    // Byte 4 lies in the ACN identifier, 21 ends the root vector, 108 is the priority (at most
    // 200), 112 the options, 113 and 114 the universe, high byte first, and 125 the start code. A
    // cut at 30 falls inside the CID.
    const struct
    {
        const char* name;
        QByteArray datagram;
        InputDrop drop;
    } rows[] = {
        { "another identifier", Changed(good, 4, 'B'), InputDrop::Junk },
        { "cut in the root layer", good.left(30), InputDrop::Truncated },
        { "cut in the slots", good.left(good.size() - 1), InputDrop::Truncated },
        { "a draft's root vector", Changed(good, 21, 3), InputDrop::Version },
        { "too long", good + QByteArray(600, '\0'), InputDrop::Oversized },
        { "preview data", Changed(good, 112, char(E131::PreviewData)), InputDrop::Unsupported },
        { "another start code", Changed(good, 125, char(0xDD)), InputDrop::Unsupported },
        { "universe 0", Changed(Changed(good, 113, 0), 114, 0), InputDrop::Universe },
        { "priority 201", Changed(good, 108, char(201)), InputDrop::Junk },
    };
    for (const auto& row : rows)
        EXPECT_EQ(E131::readPacket(row.datagram).drop, row.drop) << row.name;
    // What counts is the signed 8-bit distance from the last number: 0 to -19 is a repeat or a
    // late packet and is refused, while -20 is far enough back to be taken as a new start. From
    // 255 to 0 is a step of +1.
    EXPECT_FALSE(E131::sequenceFollows(10, 10));
    EXPECT_FALSE(E131::sequenceFollows(10, 9));
    EXPECT_FALSE(E131::sequenceFollows(10, quint8(10 - 19)));
    EXPECT_TRUE(E131::sequenceFollows(10, quint8(10 - 20)));
    EXPECT_TRUE(E131::sequenceFollows(255, 0));
}

TEST(DdpReader, TakesTheHeaderAsTheDescriptionHasIt)
{
    // A packet carries at most 1440 bytes here, so 1500 split into 1440 and 60.
    const QList<QByteArray> frame = Ddp::datagrams(Frame(1500, 4), 7);
    ASSERT_EQ(frame.size(), 2);
    const Ddp::Packet second = Ddp::readPacket(frame[1]);
    ASSERT_TRUE(second.isValid());
    EXPECT_TRUE(second.push);
    EXPECT_EQ(second.offset, 1440u);
    EXPECT_EQ(second.sequence, 7);
    EXPECT_EQ(second.data, Frame(1500, 4).mid(1440));
    // With a timecode, the header is four bytes longer.
    QByteArray timed = frame[1];
    timed[0] = char(timed[0] | Ddp::TimecodeFlag);
    // The timecode sits between the 10-byte header and the data, and the reader must skip it to
    // return the same 60 bytes.
    timed.insert(10, QByteArray(4, '\0'));
    EXPECT_EQ(Ddp::readPacket(timed).data, second.data);
    EXPECT_EQ(Ddp::readPacket(frame[1] + "x").drop, InputDrop::Junk);
    EXPECT_EQ(Ddp::readPacket(Changed(frame[1], 2, 0x1B)).drop, InputDrop::Unsupported);
}
