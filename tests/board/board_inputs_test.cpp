// The board file's inputs and its cube palette, as plain functions from
// bytes to a value or an error that names the field.

#include <boardfile.h>
#include <boardlook.h>
#include <inputs/nearestvalue.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Panneau::Leds;

namespace {

// A 32 x 16 board of two zones, with `inputs` as its inputs' JSON.
TBoardRead<TBoardFile> Board(const char* inputs)
{
    // The caller's JSON goes in last and unchecked, so a test can pass any array, even a wrong
    // one. "top" gives no y and "bottom" no height: they take rows 0 to 7 and the remaining 8 to
    // 15.
    return BoardFile::read(QByteArray(R"({"width": 32, "height": 16, "zones": [{"name": "top", "height": 8},
                                         {"name": "bottom", "y": 8}], "inputs": )") + inputs + "}", QString());
}

}

TEST(BoardInputsRead, AZoneOrTheWholeBoardOnLoopback)
{
    const TBoardRead<TBoardFile> read = Board(R"([{"protocol": "e131", "zone": "bottom", "universe": 4, "timeout": 0.5,
                                                   "layout": {"start": "bottom-right", "serpentine": true}},
                                                  {"protocol": "artnet", "zone": "top", "net": 1, "subnet": 2, "universe": 3}])");
    ASSERT_TRUE(read.ok()) << read.error().text().toStdString();
    const QList<TInputConfig>& inputs = read.value().inputs;
    ASSERT_EQ(inputs.size(), 2);
    // The JSON names neither this input nor its address, so both values here are the reader's
    // defaults.
    EXPECT_EQ(inputs[0].name, "input-1");
    EXPECT_EQ(inputs[0].address, "127.0.0.1");
    // The zone is kept as its index in the board's zones, "bottom" being the second; -1 stands for
    // the whole board.
    EXPECT_EQ(inputs[0].zone, 1);
    EXPECT_EQ(inputs[0].layout.region, QRect(0, 8, 32, 8));
    EXPECT_EQ(inputs[0].layout.start, StartCorner::BottomRight);
    EXPECT_TRUE(inputs[0].layout.serpentine);
    EXPECT_EQ(inputs[0].universe, 4);
    // The file gives seconds, the config holds milliseconds: 0.5 becomes 500.
    EXPECT_EQ(inputs[0].timeoutMs, 500);
    // Art-Net's three numbers are packed into one: 1 << 8 | 2 << 4 | 3 is 0x123, or 291.
    EXPECT_EQ(inputs[1].universe, 0x123);
    const TBoardRead<TBoardFile> whole = Board(R"([{"protocol": "ddp"}])");
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.value().inputs[0].zone, -1);
    EXPECT_EQ(whole.value().inputs[0].layout.region, QRect(0, 0, 32, 16));
}

struct ErrorCase
{
    const char* name;
    const char* inputs;
    const char* field;
};

class BoardInputsErrors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(BoardInputsErrors, NameTheField)
{
    const TBoardRead<TBoardFile> read = Board(GetParam().inputs);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field, QLatin1String(GetParam().field)) << read.error().text().toStdString();
}

// A clash between two inputs is reported on the later one. The pairs that clash over a zone use
// different protocols, so that they do not also clash over a port; the port case does the reverse,
// with one protocol on two zones. Universe 63998 is itself valid, but the whole board has 512
// pixels: at three bytes each that is 1536 bytes, at least three universes, which would run past
// 63999, the last of E1.31.
const ErrorCase Errors[] = {
    { "NoProtocol", R"([{"zone": "top"}])", "inputs[0].protocol" },
    { "UnknownZone", R"([{"protocol": "ddp", "zone": "side"}])", "inputs[0].zone" },
    { "NotAnAddress", R"([{"protocol": "ddp", "address": "example.org"}])", "inputs[0].address" },
    { "TwoOverOneZone", R"([{"protocol": "ddp", "zone": "top"}, {"protocol": "e131", "zone": "top"}])", "inputs[1]" },
    { "WholeBoardBesideAZone", R"([{"protocol": "ddp", "zone": "top"}, {"protocol": "e131"}])", "inputs[1]" },
    { "TwoOnOnePort", R"([{"protocol": "ddp", "zone": "top"}, {"protocol": "ddp", "zone": "bottom"}])", "inputs[1].port" },
    { "MulticastOnLoopback", R"([{"protocol": "e131", "multicast": true}])", "inputs[0].multicast" },
    { "MulticastOtherThanE131", R"([{"protocol": "ddp", "multicast": true, "address": "10.0.0.1"}])", "inputs[0].multicast" },
    { "TimeoutOutOfRange", R"([{"protocol": "ddp", "timeout": 0}])", "inputs[0].timeout" },
    { "E131BeyondItsLastUniverse", R"([{"protocol": "e131", "universe": 63998}])", "inputs[0].universe" },
    { "UnknownField", R"([{"protocol": "ddp", "host": "a"}])", "inputs[0].host" },
};

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Inputs, BoardInputsErrors, testing::ValuesIn(Errors),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Each of the cube's colours comes back as its own value; black, and what
// is nearest it, is value 0 (a dark spot) whatever colour the board gives
// value 0.
TEST(CubePalette, EveryColourIsItsOwnNearestValue)
{
    const QMap<int, QColor> cube = BoardLook::paletteColors(QStringLiteral("cube"));
    // The map covers values 1 to 255; value 0 is not in it and is added below.
    ASSERT_EQ(cube.size(), 255);
    // A colour's position in the list is its value, so this one must come first. It is grey, not
    // black, so that black cannot give 0 by an exact match.
    QList<QColor> palette { QColor(40, 40, 40) };
    for (int value = 1; value < 256; ++value)
        palette.append(cube.value(value));
    TNearestValue nearest;
    nearest.setPalette(palette);
    for (int value = 1; value < 256; ++value)
        ASSERT_EQ(nearest.valueOf(cube.value(value).rgb()), value) << value;
    EXPECT_EQ(nearest.valueOf(qRgb(0, 0, 0)), 0);
    EXPECT_EQ(nearest.valueOf(qRgb(10, 10, 20)), 0);
    // A near red goes to full red, 7 << 5 = 224, with only the top three bits set.
    EXPECT_EQ(nearest.valueOf(qRgb(250, 3, 2)), (7 << 5));
    EXPECT_TRUE(BoardLook::paletteColors(QStringLiteral("none")).isEmpty());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // The result must be returned: it is what makes a failed test a non-zero exit code.
    return RUN_ALL_TESTS();
}
