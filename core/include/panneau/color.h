#pragma once

#include <QColor>
#include <QRgb>
#include <climits>
#include <cstdint>

// A colour as the component API stores it: 0 or more is RGB with red in
// the lowest byte ($00BBGGRR); a negative value names a system colour,
// resolved from the application palette whenever it is used.
using TColor = std::int32_t;

namespace Panneau {

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;

// No colour at all, for a colour that may be left unset (a panel's
// UnlitColor). It is neither RGB nor a system colour: never drawn.
constexpr TColor clNone = 0x1FFFFFFF;

// The colour that names system colour `index`, taken from the palette when used.
constexpr TColor SystemColor(int index) { return INT32_MIN | index; }

constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);

// An RGB colour from its three components, each 0 to 255.
constexpr TColor RGBToColor(int red, int green, int blue)
{
    return TColor((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

// The opaque RGB value of a colour, system colours resolved now.
QRgb ColorToRgb(TColor color);
// The same colour as Qt takes it, system colours resolved now.
QColor ColorToQColor(TColor color);
// A Qt colour as an RGB TColor; its alpha is dropped.
TColor QColorToColor(const QColor& color);

}
