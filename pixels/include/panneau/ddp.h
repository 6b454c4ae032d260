#pragma once

#include <QByteArray>
#include <QList>

// DDP (Distributed Display Protocol), as WLED, ESPixelStick and Falcon
// Player take it: a frame's bytes in datagrams of up to 480 RGB pixels,
// each with its byte offset into the frame, the last one telling the
// controller to show what it has.
namespace Panneau {
namespace Leds {
namespace Ddp {

constexpr quint16 Port = 4048;
constexpr int HeaderSize = 10;
constexpr int MaxPayload = 1440;
// Version 1, in the flags byte; the push flag shows the frame.
constexpr quint8 Version1 = 0x40;
constexpr quint8 Push = 0x01;
// Data type: RGB, 8 bits a channel.
constexpr quint8 Rgb8 = 0x0B;
// The controller's display, as opposed to its configuration or status.
constexpr quint8 DisplayId = 1;

// The datagrams of one frame, all with `sequence` (1 to 15; others are
// taken modulo 16, and 0 says the receiver should not check it). An
// empty frame is one pushing datagram with no data.
QList<QByteArray> datagrams(const QByteArray& channels, int sequence);

// The sequence after `sequence`, 15 followed by 1.
constexpr int nextSequence(int sequence) { return sequence >= 15 || sequence < 1 ? 1 : sequence + 1; }

}
}
}
