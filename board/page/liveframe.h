#pragma once

#include <QByteArray>

namespace Panneau {
struct TPanelView;
}

// The board's picture as the page's preview draws it, in one binary
// WebSocket message: the look and the spots' values, not pixels, so that
// a 96 x 16 board is under 2 KiB and the page draws it at any size. All
// numbers little-endian:
//
//   0  'P', 1 (the format's version)
//   2  columns, rows (16 bits each)
//   6  spot width, spot height in pixels (8 bits each)
//   8  shape (0 square, 1 round, 2 rounded square), flags (bit 0: glow)
//   10 colours K (16 bits, 2 to 256)
//   12 background, grid (RGB, 3 bytes each)
//   18 K colours (RGB), the colour each value is drawn in as the board
//      draws it now (its brightness, its unlit colour as value 0)
//   18 + 3K  columns x rows values, row by row, each below K
//
// K is one more than the largest value shown, so that a board of two
// colours sends two.
namespace LiveFrame {
constexpr int HeaderSize = 18;
constexpr char Version = 1;

QByteArray encode(const Panneau::TPanelView& view);
}
