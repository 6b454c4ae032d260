// The bytes a controller is sent: the board's colours, the gamma, the
// brightness, the power limit and the colour order.
#include "ledboard.h"

#include <panneau/color.h>
#include <panneau/ledframe.h>

#include <gtest/gtest.h>

using namespace Panneau;
using namespace Panneau::Leds;

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST(LedFrame, SpotsShowTheirValuesColourAtTheBoardsBrightness)
{
    TLedBoard board(5, 1);
    board.SetBackGroundColor(RGBToColor(40, 40, 40));
    board.SetSpotColor(RGBToColor(255, 0, 0));
    board.setValueColor(2, QColor(10, 20, 30));
    board.setBrightness(50);
    board.Bytes = { 0, 1, 2, 3, 2 };
    // The last spot asked for lies beyond the board: it shows no data.
    const QList<QPoint> spots { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 5, 0 } };
    // 0 is a dark LED, not the housing's background; 3 has no colour of
    // its own and shows the spot colour.
    EXPECT_EQ(spotColors(board, spots), Bytes({ 0, 0, 0, 128, 0, 0, 5, 10, 15, 128, 0, 0, 0, 0, 0 }));
}

TEST(LedFrame, SpotsShowWhatTheBoardShowsWhateverItsDataWindow)
{
    // Matrices smaller and larger than the board, moved by the offsets:
    // each spot's colour is the one its SpotValue stands for.
    const struct
    {
        int width, height, offsetX, offsetY;
    } cases[] = { { 3, 2, 0, 0 }, { 3, 2, 1, 1 }, { 6, 5, 2, 1 }, { 1, 1, 0, 0 }, { 4, 3, 3, 2 }, { 2, 7, 0, 4 } };
    for (const auto& c : cases) {
        TLedBoard board(4, 3);
        std::vector<std::uint8_t> matrix(std::size_t(c.width * c.height));
        for (std::size_t i = 0; i < matrix.size(); ++i)
            matrix[i] = std::uint8_t(i % 4);
        for (int v = 1; v < 4; ++v)
            board.setValueColor(v, QColor(v * 60, 255 - v * 60, v));
        board.BindData(matrix.data(), c.width, c.height);
        board.SetOffsetX(c.offsetX);
        board.SetOffsetY(c.offsetY);
        QList<QPoint> spots;
        QByteArray expected;
        for (int y = -1; y <= 3; ++y) {
            for (int x = -1; x <= 4; ++x) {
                spots.append(QPoint(x, y));
                const int value = board.spotValue(x, y);
                const QRgb p = value > 0 ? board.valueColor(value).rgb() : qRgb(0, 0, 0);
                expected += Bytes({ qRed(p), qGreen(p), qBlue(p) });
            }
        }
        EXPECT_EQ(spotColors(board, spots), expected) << c.width << "x" << c.height << " at " << c.offsetX << "," << c.offsetY;
    }
}

struct OrderCase
{
    ColorOrder order;
    QByteArray expected;
};

TEST(LedFrame, ChannelsGoInTheControllersOrder)
{
    const OrderCase cases[] = {
        { ColorOrder::RGB, Bytes({ 1, 2, 3, 4, 5, 6 }) }, { ColorOrder::RBG, Bytes({ 1, 3, 2, 4, 6, 5 }) },
        { ColorOrder::GRB, Bytes({ 2, 1, 3, 5, 4, 6 }) }, { ColorOrder::GBR, Bytes({ 2, 3, 1, 5, 6, 4 }) },
        { ColorOrder::BRG, Bytes({ 3, 1, 2, 6, 4, 5 }) }, { ColorOrder::BGR, Bytes({ 3, 2, 1, 6, 5, 4 }) },
    };
    for (const OrderCase& c : cases) {
        FrameOptions options;
        options.colorOrder = c.order;
        EXPECT_EQ(shapeFrame(Bytes({ 1, 2, 3, 4, 5, 6 }), options), c.expected) << int(c.order);
    }
}

TEST(LedFrame, GammaThenBrightness)
{
    FrameOptions options;
    options.gamma = 2.0;
    EXPECT_EQ(shapeFrame(Bytes({ 0, 128, 255 }), options), Bytes({ 0, 64, 255 }));
    options.brightness = 50;
    EXPECT_EQ(shapeFrame(Bytes({ 0, 128, 255 }), options), Bytes({ 0, 32, 128 }));
}

TEST(LedFrame, EstimatedCurrentCountsIdleLedsAndTheirShareOfWhite)
{
    EXPECT_EQ(estimatedMilliamps(QByteArray(30, char(255)), 55), 10 + 550);
    EXPECT_EQ(estimatedMilliamps(QByteArray(30, char(0)), 55), 10);
    // One channel of three at full: a third of the LED's white current.
    EXPECT_EQ(estimatedMilliamps(Bytes({ 255, 0, 0 }), 60), 1 + 20);
}

struct PowerCase
{
    const char* name;
    QByteArray rgb;
    int maxMilliamps;
    QByteArray expected;
};

TEST(LedFrame, PowerLimitDimsTheWholeFrameToItsBudget)
{
    // 100 LEDs at 55 mA: full white would draw 100 + 5500 mA.
    const PowerCase cases[] = {
        { "NoLimit", QByteArray(300, char(255)), 0, QByteArray(300, char(255)) },
        { "WithinLimit", QByteArray(300, char(255)), 5600, QByteArray(300, char(255)) },
        // (2000 - 100) of 5500 mA: each channel at 1900/5500, rounded down.
        { "WhiteOverLimit", QByteArray(300, char(255)), 2000, QByteArray(300, char(88)) },
        // The idle current alone is over the limit: nothing can be lit.
        { "IdleOverLimit", QByteArray(300, char(255)), 50, QByteArray(300, char(0)) },
        // One factor for every channel: a colour keeps its hue.
        { "HueKept", Bytes({ 200, 100, 0 }).repeated(100), 1200, Bytes({ 102, 51, 0 }).repeated(100) },
    };
    for (const PowerCase& c : cases) {
        FrameOptions options;
        options.milliampsPerLed = 55;
        options.maxMilliamps = c.maxMilliamps;
        const QByteArray out = shapeFrame(c.rgb, options);
        EXPECT_EQ(out, c.expected) << c.name;
        if (c.maxMilliamps >= 100) {
            EXPECT_LE(estimatedMilliamps(out, 55), c.maxMilliamps) << c.name;
        }
    }
}

}
