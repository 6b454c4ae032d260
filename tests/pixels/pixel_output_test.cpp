// TPixelOutput on a board, its datagrams caught on loopback. The DDP
// reader here is written from the protocol's public description (a
// 10-byte header: flags with the version in the top two bits and push in
// bit 0, a 4-bit sequence, the data type, the destination id, a 32-bit
// byte offset and a 16-bit length, both big-endian) and shares nothing
// with the library.
#include "ledboard.h"

#include <panneau/color.h>
#include <panneau/pixeloutput.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUdpSocket>

#include <functional>

using namespace Panneau;
using namespace Panneau::Leds;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Frames as a DDP display assembles them: data at its offsets, shown on
// the push flag.
class TDdpDisplay
{
public:
    TDdpDisplay() { Socket.bind(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return Socket.localPort(); }

    void Read()
    {
        while (Socket.hasPendingDatagrams()) {
            QByteArray d(int(Socket.pendingDatagramSize()), '\0');
            Socket.readDatagram(d.data(), d.size());
            ASSERT_GE(d.size(), 10);
            const auto b = [&](int i) { return static_cast<unsigned char>(d[i]); };
            ASSERT_EQ(b(0) >> 6, 1) << "version 1";
            ASSERT_EQ(b(2), 0x0B) << "RGB, 8 bits";
            const quint32 offset = quint32(b(4)) << 24 | quint32(b(5)) << 16 | quint32(b(6)) << 8 | b(7);
            const int length = b(8) << 8 | b(9);
            ASSERT_EQ(length, d.size() - 10);
            ASSERT_LE(length, 1440);
            ASSERT_LT(offset, 1u << 20);
            if (Pending.size() < qsizetype(offset + length))
                Pending.resize(offset + length);
            std::copy(d.constData() + 10, d.constData() + d.size(), Pending.data() + offset);
            Sequences.append(b(1) & 0x0F);
            if (b(0) & 0x01) {
                Shown.append(Pending);
                Pending.clear();
            }
        }
    }
    bool WaitForFrames(int count, int ms = 3000)
    {
        return WaitFor([&] { Read(); return Shown.size() >= count; }, ms);
    }

    QUdpSocket Socket;
    QByteArray Pending;
    QList<QByteArray> Shown;
    QList<int> Sequences;
};

// The bytes a 4 x 2 board of red spots shows with its first row lit,
// along a serpentine strand from the bottom left, in GRB: worked out by
// hand from the board, not by the library.
TEST(PixelOutput, SendsTheBoardAlongItsStrandOverDdp)
{
    TLedBoard board(4, 2);
    board.SetSpotColor(RGBToColor(200, 10, 0));
    board.Set(0, 0, 1);
    board.Set(3, 0, 1);
    TDdpDisplay display;
    TPixelOutput output(&board);
    output.setHost(QStringLiteral("127.0.0.1"));
    output.setPort(display.Port());
    output.setStartCorner(StartCorner::BottomLeft);
    output.setSerpentine(true);
    output.setColorOrder(ColorOrder::GRB);
    ASSERT_EQ(output.ledCount(), 8);
    ASSERT_TRUE(display.WaitForFrames(1));
    // Bottom row left to right (dark), then the top row right to left.
    const QByteArray dark(3, '\0');
    const QByteArray red("\x0a\xc8\x00", 3);
    EXPECT_EQ(display.Shown.first(), dark.repeated(4) + red + dark + dark + red);
    EXPECT_EQ(output.framesSent(), 1);
}

TEST(PixelOutput, ABoardWrittenInPlaceIsSentAndAnUnchangedOneKeptAlive)
{
    TLedBoard board(480, 2); // two packets a frame
    TDdpDisplay display;
    TPixelOutput output(&board);
    output.setHost(QStringLiteral("127.0.0.1"));
    output.setPort(display.Port());
    output.setFps(50);
    ASSERT_TRUE(display.WaitForFrames(1));
    // No signal: the owner changes its matrix behind the panel's back.
    board.Set(479, 1, 1);
    ASSERT_TRUE(display.WaitForFrames(2, 1000));
    EXPECT_NE(display.Shown[1], display.Shown[0]);
    const QRgb lit = ColorToRgb(board.SpotColor());
    const char rgb[3] = { char(qRed(lit)), char(qGreen(lit)), char(qBlue(lit)) };
    EXPECT_EQ(display.Shown[1].right(3), QByteArray(rgb, 3));
    // Unchanged, the frame goes again once a second, not 50 times.
    const qsizetype before = display.Shown.size();
    ASSERT_TRUE(display.WaitForFrames(int(before) + 1, 2500)) << "no frame to keep the controller alive";
    WaitFor([] { return false; }, 300);
    display.Read();
    EXPECT_LE(display.Shown.size() - before, 2);
    // The packets of one frame share its sequence, which runs 1 to 15.
    for (int i = 0; i + 1 < display.Sequences.size(); i += 2)
        EXPECT_EQ(display.Sequences[i], display.Sequences[i + 1]);
    for (int s : display.Sequences)
        EXPECT_TRUE(s >= 1 && s <= 15) << s;
}

TEST(PixelOutput, AnUnknownHostIsToldOnceAndFramesAreSkipped)
{
    TLedBoard board(8, 1);
    TPixelOutput output(&board);
    QSignalSpy errors(&output, &TPixelOutput::errorOccurred);
    output.setFps(100);
    output.setHost(QStringLiteral("no-such-controller.invalid"));
    ASSERT_TRUE(WaitFor([&] { return output.framesSkipped() >= 5; }, 10000));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(output.framesSent(), 0);
    EXPECT_TRUE(output.lastError().contains(QStringLiteral("no-such-controller.invalid"))) << output.lastError().toStdString();
}

TEST(PixelOutput, RefusedValuesAreKept)
{
    TPixelOutput output;
    const struct
    {
        std::function<void()> set;
        std::function<bool()> kept;
    } cases[] = {
        { [&] { output.setFps(0); }, [&] { return output.fps() == TPixelOutput::DefaultFps; } },
        { [&] { output.setBrightness(101); }, [&] { return output.brightness() == 100; } },
        { [&] { output.setGamma(0); }, [&] { return output.gamma() == 1.0; } },
        { [&] { output.setStartUniverse(64000); }, [&] { return output.startUniverse() == 1; } },
        { [&] { output.setChannelsPerUniverse(513); }, [&] { return output.channelsPerUniverse() == 510; } },
        { [&] { output.setPriority(201); }, [&] { return output.priority() == 100; } },
        { [&] { output.setPort(70000); }, [&] { return output.port() == 0; } },
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_TRUE(c.kept());
    }
}

TEST(PixelOutput, AStoppingE131SourceSaysSoThreeTimes)
{
    TLedBoard board(4, 1);
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    auto output = std::make_unique<TPixelOutput>(&board);
    output->setProtocol(Protocol::E131);
    output->setHost(QStringLiteral("127.0.0.1"));
    output->setPort(receiver.localPort());
    output->setSourceName(QStringLiteral("shop window"));
    const QUuid cid = output->cid();
    EXPECT_NE(TPixelOutput().cid(), cid) << "the CID is made from the name";
    TPixelOutput again;
    again.setSourceName(QStringLiteral("shop window"));
    EXPECT_EQ(again.cid(), cid) << "the same source keeps its CID";
    QList<QByteArray> packets;
    const auto read = [&] {
        while (receiver.hasPendingDatagrams()) {
            QByteArray d(int(receiver.pendingDatagramSize()), '\0');
            receiver.readDatagram(d.data(), d.size());
            packets.append(d);
        }
    };
    ASSERT_TRUE(WaitFor([&] { read(); return !packets.isEmpty(); }, 3000));
    output.reset();
    WaitFor([&] { read(); return false; }, 200);
    ASSERT_GE(packets.size(), 4);
    const auto options = [](const QByteArray& p) { return static_cast<unsigned char>(p.at(112)); };
    for (int i = 0; i < packets.size() - 3; ++i)
        EXPECT_EQ(options(packets[i]), 0);
    for (qsizetype i = packets.size() - 3; i < packets.size(); ++i) {
        EXPECT_EQ(options(packets[i]), 0x40);
        EXPECT_EQ(packets[i].mid(22, 16), cid.toRfc4122());
        EXPECT_EQ(static_cast<unsigned char>(packets[i].at(111)), static_cast<unsigned char>(packets[i - 1].at(111) + 1))
            << "each packet a step on in sequence";
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
