#pragma once

#include <panneau/canvas.h>
#include <panneau/color.h>
#include <panneau/paneldefaults.h>
#include <panneau/scrolldirection.h>
#include <panneau/valuecolors.h>

#include <cstdint>

namespace Panneau {

// Everything that the picture of a panel depends on, as its host holds it:
// the grid, the data window onto a borrowed matrix, and the colours. The
// grid must keep the panel's pixel size within what a TRect can hold
// (PanelGeometry::isValidGrid with the host's largest size).
struct TPanelView
{
    int ColCount { PanneauDefaults::ColCount };
    int RowCount { PanneauDefaults::RowCount };
    int ColWidth { PanneauDefaults::ColWidth };
    int RowHeight { PanneauDefaults::RowHeight };
    int OffsetX { PanneauDefaults::OffsetX };
    int OffsetY { PanneauDefaults::OffsetY };
    // The matrix, DataWidth x DataHeight bytes row by row; null: none bound.
    const std::uint8_t* Data { nullptr };
    std::int32_t DataWidth { 0 };
    std::int32_t DataHeight { 0 };
    // The last spot column and row drawn from data (PanelGeometry::lastVisible);
    // negative: none.
    std::int32_t LastVisibleCol { -1 };
    std::int32_t LastVisibleRow { -1 };
    TColor BackGroundColor { PanneauDefaults::BackGroundColor };
    TColor GridColor { PanneauDefaults::GridColor };
    TColor SpotColor { PanneauDefaults::SpotColor };
    // Colours of their own for some data values; null or empty: every
    // value but 0 shows SpotColor.
    const TValueColors* ValueColors { nullptr };
    // The LED look: the spots' shape, the colour of unlit spots (clNone:
    // the background) and the glow around lit ones.
    Panneau::SpotShape Shape { Panneau::Square };
    TColor UnlitColor { clNone };
    bool Glow { false };
    // The board's brightness in percent, 0 to 100: every lit colour, the
    // unlit colour and with them the glow are drawn with each channel
    // scaled by it; the background and the grid are the board's housing
    // and keep their colours.
    int Brightness { 100 };
};

// Draws a panel onto a canvas, whatever hosts it: the widget draws onto its
// layer's surface, a scene-graph item onto an image of its own. Only the
// canvas is touched, straight; the LED look's spot pictures are kept by
// the canvas between calls.
namespace PanelRenderer {

// The whole panel as far as the canvas's clip box reaches: the background,
// the grid lines across the clip box, then the spots.
//
// Square spots at a whole display scale are drawn in logical pixels, one
// fill per spot. Any other look, and any fractional scale, is drawn on the
// grid in device pixels (PanelGeometry::deviceAxis), each spot a copy of
// a picture drawn once per colour and size, so that every line keeps its
// width, the grid fills the panel and round edges stay smooth on any
// screen.
void PaintPanel(TCanvas& canvas, const TPanelView& view);

// Every spot of the visible area from the matrix, in the colour of its
// byte, one brush colour and one rectangle (or picture) per spot; nothing else. Spots whose byte would
// lie outside the matrix are not drawn. Nothing is drawn while no matrix
// is bound.
void DrawSpots(TCanvas& canvas, const TPanelView& view);

// `pixel` at `brightness` percent: each channel times the percentage,
// rounded to the nearest (halves up). 100 gives the pixel itself.
constexpr QRgb Dimmed(QRgb pixel, int brightness)
{
    const auto channel = [brightness](int value) { return (value * brightness + 50) / 100; };
    return qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)), qAlpha(pixel));
}

}

}
