#include <panneau/ledframe.h>

#include <panneau/color.h>
#include <panneau/panelrenderer.h>
#include <panneau/panelstate.h>

#include <array>
#include <cmath>

namespace Panneau {
namespace Leds {

namespace {

// Where each colour of a pixel goes, by order: out[i] = in[Pick[order][i]].
constexpr int Pick[6][3] = {
    { 0, 1, 2 }, // RGB
    { 0, 2, 1 }, // RBG
    { 1, 0, 2 }, // GRB
    { 1, 2, 0 }, // GBR
    { 2, 0, 1 }, // BRG
    { 2, 1, 0 }, // BGR
};

}

QByteArray spotColors(const TPanelState& board, const QList<QPoint>& spots)
{
    // Colours are looked up once per value a frame shows: resolving one
    // may mean asking the style for a system colour.
    std::array<QRgb, 256> pixel {};
    std::array<bool, 256> known {};
    pixel[0] = qRgb(0, 0, 0);
    known[0] = true;
    QByteArray rgb(spots.size() * 3, '\0');
    char* out = rgb.data();
    for (const QPoint& spot : spots) {
        const int value = board.SpotValue(spot.x(), spot.y());
        if (value > 0) {
            if (!known[std::size_t(value)]) {
                pixel[std::size_t(value)] = PanelRenderer::Dimmed(ColorToRgb(board.ValueColor(value)), board.Brightness());
                known[std::size_t(value)] = true;
            }
            const QRgb p = pixel[std::size_t(value)];
            out[0] = char(qRed(p));
            out[1] = char(qGreen(p));
            out[2] = char(qBlue(p));
        }
        out += 3;
    }
    return rgb;
}

qint64 estimatedMilliamps(const QByteArray& rgb, int milliampsPerLed)
{
    qint64 channels = 0;
    for (const char c : rgb)
        channels += static_cast<unsigned char>(c);
    const qint64 leds = rgb.size() / 3;
    return leds * IdleMilliampsPerLed + (channels * milliampsPerLed + 382) / 765;
}

QByteArray shapeFrame(const QByteArray& rgb, const FrameOptions& options)
{
    const int brightness = qBound(0, options.brightness, 100);
    const double gamma = options.gamma > 0 && std::isfinite(options.gamma) ? options.gamma : 1.0;
    std::array<unsigned char, 256> curve {};
    for (int i = 0; i < 256; ++i)
        curve[std::size_t(i)] = static_cast<unsigned char>(std::lround(255.0 * std::pow(i / 255.0, gamma) * brightness / 100.0));

    // Only whole pixels are sent.
    QByteArray lit(rgb.size() - rgb.size() % 3, '\0');
    for (qsizetype i = 0; i < lit.size(); ++i)
        lit[i] = char(curve[static_cast<unsigned char>(rgb[i])]);

    if (options.maxMilliamps > 0) {
        const qint64 leds = lit.size() / 3;
        const qint64 drawn = estimatedMilliamps(lit, options.milliampsPerLed);
        if (drawn > options.maxMilliamps && options.milliampsPerLed > 0) {
            // The idle current is drawn whatever the colours; only the
            // rest can be dimmed, and all of it by one factor, so the
            // picture keeps its hues. Rounded down, so the estimate of
            // the dimmed frame is within the limit.
            const qint64 budget = qMax<qint64>(0, options.maxMilliamps - leds * IdleMilliampsPerLed);
            qint64 channels = 0;
            for (const char c : lit)
                channels += static_cast<unsigned char>(c);
            const qint64 allowed = budget * 765;
            const qint64 wanted = channels * options.milliampsPerLed;
            for (char& c : lit)
                c = wanted > 0 ? char(static_cast<unsigned char>(c) * allowed / wanted) : char(0);
        }
    }

    const int order = qBound(0, int(options.colorOrder), 5);
    if (order == 0)
        return lit;
    QByteArray out(lit.size(), '\0');
    for (qsizetype i = 0; i < lit.size(); i += 3) {
        for (int k = 0; k < 3; ++k)
            out[i + k] = lit[i + Pick[order][k]];
    }
    return out;
}

}
}
