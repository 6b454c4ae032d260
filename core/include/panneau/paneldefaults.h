#pragma once

#include <panneau/color.h>

namespace Panneau {

// What a new panel starts with, as a widget or as a Qt Quick item.
namespace PanneauDefaults {
constexpr int ColCount = 5;
constexpr int RowCount = 5;
constexpr int ColWidth = 2;
constexpr int RowHeight = 2;
constexpr int OffsetX = 0;
constexpr int OffsetY = 0;
constexpr TColor BackGroundColor = clGreen;
constexpr TColor GridColor = clBlack;
constexpr TColor SpotColor = clLime;
}

}
