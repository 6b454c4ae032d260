/*
 * Cuts one frame into DDP datagrams, each carrying its byte offset in a ten-byte header, with the
 * push flag on the last.
 */
#include <panneau/ddp.h>

namespace Panneau {
namespace Leds {
namespace Ddp {

QList<QByteArray> datagrams(const QByteArray& channels, int sequence)
{
    QList<QByteArray> out;
    const qsizetype size = channels.size();
    qsizetype offset = 0;
    // The test comes after the body so that an empty frame still gives one datagram. For 3000
    // bytes the offsets are 0, 1440 and 2880, the lengths 1440, 1440 and 120.
    do {
        const qsizetype length = qMin<qsizetype>(MaxPayload, size - offset);
        const bool last = offset + length >= size;
        QByteArray d(HeaderSize + length, '\0');
        auto* h = reinterpret_cast<unsigned char*>(d.data());
        h[0] = Version1 | (last ? Push : 0);
        h[1] = static_cast<unsigned char>(sequence & 0x0F);
        h[2] = Rgb8;
        h[3] = DisplayId;
        h[4] = static_cast<unsigned char>(offset >> 24);
        h[5] = static_cast<unsigned char>(offset >> 16);
        h[6] = static_cast<unsigned char>(offset >> 8);
        h[7] = static_cast<unsigned char>(offset);
        h[8] = static_cast<unsigned char>(length >> 8);
        h[9] = static_cast<unsigned char>(length);
        std::copy(channels.constData() + offset, channels.constData() + offset + length, d.data() + HeaderSize);
        out.append(d);
        offset += length;
    } while (offset < size);
    return out;
}

}
}
}
