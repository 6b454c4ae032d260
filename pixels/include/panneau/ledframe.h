#pragma once

#include <panneau/ledtypes.h>

#include <QByteArray>
#include <QList>
#include <QPoint>

class TPanelState;

namespace Panneau {
namespace Leds {

// What a controller's LEDs need beyond the board's colours.
struct FrameOptions
{
    ColorOrder colorOrder { ColorOrder::RGB };
    // The exponent each channel is raised to (1: as the board has it).
    double gamma { 1.0 };
    // The output's own brightness in percent, on top of the board's.
    int brightness { 100 };
    // The current one LED draws at full white, and the supply's limit
    // (0: none).
    int milliampsPerLed { 55 };
    int maxMilliamps { 0 };
};

// What an LED draws while dark: the estimate counts it for every LED, as
// WLED's limiter does.
constexpr int IdleMilliampsPerLed = 1;

// The RGB bytes (three a spot) of the board's spots in `spots`: a spot's
// value through the board's colour for it, at the board's brightness. A
// value of 0, and a spot that shows no data, is a dark LED: the housing's
// background has no LED behind it.
QByteArray spotColors(const TPanelState& board, const QList<QPoint>& spots);

// The current a strand showing `rgb` draws: each LED's idle current, plus
// its share of `milliampsPerLed` by how far its channels are from full
// white.
qint64 estimatedMilliamps(const QByteArray& rgb, int milliampsPerLed);

// The bytes a controller takes: `rgb` through the gamma and the
// brightness, dimmed as a whole so that its estimated current stays
// within maxMilliamps, then each pixel's channels in the controller's
// order.
QByteArray shapeFrame(const QByteArray& rgb, const FrameOptions& options);

}
}
