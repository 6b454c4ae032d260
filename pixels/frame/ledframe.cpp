#include <panneau/ledframe.h>

#include <panneau/color.h>
#include <panneau/panelrenderer.h>
#include <panneau/panelstate.h>

#include <array>
#include <cmath>
#include <vector>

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
    const std::uint8_t* data = board.Data();
    if (!data)
        return rgb;
    // Which spot columns and rows show data is SpotValue's rule, asked
    // once a column and once a row; the bytes are then read straight.
    // A spot shows data when its column and its row both do.
    const int cols = board.ColCount();
    const int rows = board.RowCount();
    int probeCol = -1, probeRow = -1;
    for (int r = 0; r < rows && probeRow < 0; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (board.spotValue(c, r) >= 0) {
                probeCol = c;
                probeRow = r;
                break;
            }
        }
    }
    if (probeRow < 0)
        return rgb;
    std::vector<bool> colShows(static_cast<std::size_t>(cols)), rowShows(static_cast<std::size_t>(rows));
    for (int c = 0; c < cols; ++c)
        colShows[std::size_t(c)] = board.spotValue(c, probeRow) >= 0;
    for (int r = 0; r < rows; ++r)
        rowShows[std::size_t(r)] = board.spotValue(probeCol, r) >= 0;
    const qint64 width = board.DataWidth();
    const qint64 offsetX = board.OffsetX();
    const qint64 offsetY = board.OffsetY();

    char* out = rgb.data();
    for (const QPoint& spot : spots) {
        const int x = spot.x(), y = spot.y();
        if (x >= 0 && y >= 0 && x < cols && y < rows && colShows[std::size_t(x)] && rowShows[std::size_t(y)]) {
            const std::size_t value = data[(offsetY + y) * width + offsetX + x];
            if (value > 0) {
                if (!known[value]) {
                    pixel[value] = PanelRenderer::Dimmed(board.valueColor(int(value)).rgb(), board.brightness());
                    known[value] = true;
                }
                const QRgb p = pixel[value];
                out[0] = char(qRed(p));
                out[1] = char(qGreen(p));
                out[2] = char(qBlue(p));
            }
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
    // The curve is worked out for the channel values the frame has: a
    // board shows few colours.
    std::array<int, 256> curve;
    curve.fill(-1);
    const auto level = [&](unsigned char v) {
        int& c = curve[v];
        if (c < 0)
            c = int(std::lround(255.0 * std::pow(v / 255.0, gamma) * brightness / 100.0));
        return static_cast<unsigned char>(c);
    };

    // Only whole pixels are sent; the curve and the colour order in one
    // pass, through plain pointers (QByteArray's operator[] would check
    // for sharing at every byte).
    const int order = qBound(0, int(options.colorOrder), 5);
    const int* pick = Pick[order];
    QByteArray lit(rgb.size() - rgb.size() % 3, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(rgb.constData());
    auto* out = reinterpret_cast<unsigned char*>(lit.data());
    for (qsizetype i = 0; i < lit.size(); i += 3) {
        out[i] = level(in[i + pick[0]]);
        out[i + 1] = level(in[i + pick[1]]);
        out[i + 2] = level(in[i + pick[2]]);
    }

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
            for (qsizetype i = 0; i < lit.size(); ++i)
                out[i] = wanted > 0 ? static_cast<unsigned char>(out[i] * allowed / wanted) : 0;
        }
    }

    return lit;
}

}
}
