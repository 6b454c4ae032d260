// Any datagrams into the three packet readers and a receiver of each
// protocol: nothing may crash, a packet taken stays within its protocol's
// limits, every datagram is counted once (taken or by one reason), and
// the frame keeps the strand's size whoever sends what.
//
// The input: two bytes of settings, then datagrams, each a length byte
// (and a second for lengths past 255) followed by its bytes.

#include <panneau/artnetreader.h>
#include <panneau/ddpreader.h>
#include <panneau/e131reader.h>
#include <panneau/framereceiver.h>

#include <cstdio>
#include <cstdlib>

using namespace Panneau::Leds;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "led_input_fuzzer: %s\n", what);
    std::abort();
}

void CheckReaders(const QByteArray& datagram)
{
    const Ddp::Packet ddp = Ddp::readPacket(datagram);
    if (ddp.isValid() && (ddp.data.size() > 1440 || ddp.sequence > 15))
        Fail("a DDP packet taken beyond the protocol's limits");
    const E131::Packet e131 = E131::readPacket(datagram);
    if (e131.isValid() && (e131.data.size() > 512 || e131.priority > 200 || (e131.kind == E131::Packet::Data && (e131.universe < 1 || e131.universe > 63999))))
        Fail("an E1.31 packet taken beyond the protocol's limits");
    const ArtNet::Packet artnet = ArtNet::readPacket(datagram);
    if (artnet.isValid() && (artnet.data.size() > 512 || artnet.portAddress > 0x7FFF))
        Fail("an ArtDmx taken beyond the protocol's limits");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int leds = 1 + data[0] % 400;
    const int perUniverse = 1 + data[1] % 512;
    FrameReceiver receivers[] = {
        FrameReceiver({ Protocol::Ddp, 1, perUniverse, leds * 3, 2500 }),
        FrameReceiver({ Protocol::E131, 1 + data[1] % 4, perUniverse, leds * 3, 2500 }),
        FrameReceiver({ Protocol::ArtNet, data[1] % 4, perUniverse, leds * 3, 2500 }),
    };
    size_t at = 2;
    qint64 now = 0;
    int count = 0;
    while (at < size) {
        size_t length = data[at++];
        if (length == 255 && at < size)
            length += data[at++] * 8;
        length = std::min(length, size - at);
        const QByteArray datagram(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
        CheckReaders(datagram);
        // The senders differ by the datagram's first byte; time goes on by its last.
        const QString sender = QStringLiteral("10.0.0.%1:1").arg(length ? data[at - length] % 3 : 0);
        now += length ? data[at - 1] * 20 : 0;
        ++count;
        for (FrameReceiver& receiver : receivers) {
            receiver.take(datagram, sender, now);
            qint64 counted = 0;
            for (int reason = 1; reason < InputDropCount; ++reason)
                counted += receiver.drops(InputDrop(reason));
            if (counted > receiver.packets() || receiver.packets() != count)
                Fail("a datagram not counted once");
            if (receiver.hasFrame() && receiver.takeFrame().size() != leds * 3)
                Fail("a frame of another size than the strand's");
            receiver.takeEvents();
        }
    }
    return 0;
}
