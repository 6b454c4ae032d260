// The board file's outputs and the changes clients may make to them, as
// plain functions from bytes to a value or an error that names the field.

#include <boardfile.h>
#include <outputs/boardoutputs.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Panneau::Leds;

namespace {

// A 64 x 8 board with `outputs` as its outputs' JSON.
TBoardRead<TBoardFile> Board(const char* outputs)
{
    // The outputs text is pasted in as it stands, so a case can pass something that is not an
    // array. The size matters to the expected values below: 64 x 8 is 512 LEDs, or 1536 channels
    // at three a LED.
    return BoardFile::read(QByteArray("{\"width\": 64, \"height\": 8, \"outputs\": ") + outputs + "}", QString());
}

TEST(BoardOutputsRead, EveryFieldOfEachProtocol)
{
    const TBoardRead<TBoardFile> read = Board(R"([
        {"name": "wled", "protocol": "ddp", "host": "wled.local", "region": {"x": 0, "width": 32},
         "layout": {"start": "bottom-left", "direction": "rows", "serpentine": true}, "colorOrder": "GRB",
         "gamma": 2.2, "brightness": 80, "milliampsPerLed": 50, "maxMilliamps": 2000, "fps": 30},
        {"protocol": "e131", "multicast": true, "universe": 10, "channelsPerUniverse": 512, "priority": 150, "sync": 99,
         "region": {"x": 32}, "enabled": false},
        {"protocol": "artnet", "host": "10.0.0.9", "port": 6455, "net": 1, "subnet": 2, "universe": 3, "sync": true}])");
    ASSERT_TRUE(read.ok()) << read.error().text().toStdString();
    const QList<TOutputConfig>& o = read.value().outputs;
    // Fatal, since the checks below index all three entries.
    ASSERT_EQ(o.size(), 3);
    EXPECT_EQ(o[0].name, QStringLiteral("wled"));
    // The region gave only x and width; y falls to 0 and the height to the board's 8.
    EXPECT_EQ(o[0].region, QRect(0, 0, 32, 8));
    EXPECT_EQ(o[0].start, StartCorner::BottomLeft);
    EXPECT_TRUE(o[0].serpentine);
    EXPECT_EQ(o[0].order, ColorOrder::GRB);
    EXPECT_DOUBLE_EQ(o[0].gamma, 2.2);
    EXPECT_EQ(o[0].maxMilliamps, 2000);
    // An output without a name is called after its place, counted from 1: index 1 becomes
    // output-2.
    EXPECT_EQ(o[1].name, QStringLiteral("output-2"));
    // With x 32 and no width, the region runs to the right edge: 64 - 32 = 32 columns.
    EXPECT_EQ(o[1].region, QRect(32, 0, 32, 8));
    EXPECT_TRUE(o[1].multicast);
    // The key "sync" depends on the protocol: a universe number for e131, kept in syncUniverse,
    // and a boolean for artnet, kept in artSync.
    EXPECT_EQ(o[1].syncUniverse, 99);
    EXPECT_FALSE(o[1].enabled);
    // Net, subnet and universe are folded into one port address: 1 * 256 + 2 * 16 + 3 = 291, which
    // is 0x123.
    EXPECT_EQ(o[2].universe, 0x123);
    EXPECT_EQ(o[2].port, 6455);
    EXPECT_TRUE(o[2].artSync);
}

// One faulty outputs value and the path its error must give. Paths join keys with dots and count
// array entries from 0, so the second output's name is outputs[1].name.
struct ErrorCase
{
    const char* name;
    const char* outputs;
    const char* field;
};

class BoardOutputsErrors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(BoardOutputsErrors, NameTheField)
{
    const TBoardRead<TBoardFile> read = Board(GetParam().outputs);
    // Fatal, because the error is only looked at once the read is known to have failed.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field, QLatin1String(GetParam().field)) << read.error().text().toStdString();
}

// Each entry holds one fault, so the field reported does not hang on the order of the checks. The
// region at x 60 with width 5 would end at 65 on a board 64 wide. For the last Art-Net case, 127 *
// 256 + 15 * 16 + 14 is 32766; 1536 channels fill at least three universes of 512, which would
// reach 32768, past the last port address, 32767.
const ErrorCase Errors[] = {
    { "NotAnArray", R"({})", "outputs" },
    { "NoProtocol", R"([{"host": "a"}])", "outputs[0].protocol" },
    { "UnknownProtocol", R"([{"protocol": "dmx", "host": "a"}])", "outputs[0].protocol" },
    { "NoHost", R"([{"protocol": "ddp"}])", "outputs[0].host" },
    { "NotAHost", R"([{"protocol": "ddp", "host": "a b/c"}])", "outputs[0].host" },
    { "RegionBeyondTheBoard", R"([{"protocol": "ddp", "host": "a", "region": {"x": 60, "width": 5}}])", "outputs[0].region.width" },
    { "UnknownCorner", R"([{"protocol": "ddp", "host": "a", "layout": {"start": "middle"}}])", "outputs[0].layout.start" },
    { "MulticastOtherThanE131", R"([{"protocol": "artnet", "host": "a", "multicast": true}])", "outputs[0].multicast" },
    // 512 LEDs of 3 channels need 4 universes of 510: 63999 is the last.
    { "E131BeyondItsLastUniverse", R"([{"protocol": "e131", "host": "a", "universe": 63997}])", "outputs[0].universe" },
    { "ArtNetOddChannels", R"([{"protocol": "artnet", "host": "a", "channelsPerUniverse": 509}])", "outputs[0].channelsPerUniverse" },
    { "ArtNetBeyondItsLastPortAddress", R"([{"protocol": "artnet", "host": "a", "net": 127, "subnet": 15, "universe": 14}])",
      "outputs[0].universe" },
    { "UniverseForDdp", R"([{"protocol": "ddp", "host": "a", "universe": 1}])", "outputs[0].universe" },
    { "TwiceTheSameName", R"([{"name": "a", "protocol": "ddp", "host": "h"}, {"name": "a", "protocol": "ddp", "host": "h"}])",
      "outputs[1].name" },
    { "FpsOutOfRange", R"([{"protocol": "ddp", "host": "a", "fps": 0}])", "outputs[0].fps" },
};

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Outputs, BoardOutputsErrors, testing::ValuesIn(Errors),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(BoardOutputsChange, OnlyWhatMayChangeAndAllOrNothing)
{
    const TBoardRead<TBoardFile> read = Board(R"([{"name": "left", "protocol": "ddp", "host": "127.0.0.1"},
                                                   {"name": "right", "protocol": "ddp", "host": "127.0.0.1"}])");
    ASSERT_TRUE(read.ok());
    // One object takes all the changes in turn, so anything a refused change left behind would
    // show in the checks after the loop.
    TBoardOutputs outputs(read.value().outputs, QStringLiteral("hall"));
    const struct
    {
        const char* body;
        int status;
        // An output here is named by its name, not its index. The field is empty when the body as
        // a whole is wrong, as with an array in place of an object.
        const char* field;
    } cases[] = {
        { R"({"left": {"host": "10.0.0.1"}})", 400, "left.host" },
        { R"({"left": {"port": 9}})", 400, "left.port" },
        { R"({"middle": {"fps": 10}})", 400, "middle" },
        { R"({"left": {"gamma": 9}})", 400, "left.gamma" },
        // The first output's change is good; the second's is not, so
        // neither is taken.
        { R"({"left": {"fps": 10}, "right": {"brightness": 101}})", 400, "right.brightness" },
        { R"([])", 400, "" },
    };
    for (const auto& c : cases) {
        const TBoardReply reply = outputs.change(c.body);
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.error.field, QLatin1String(c.field)) << c.body;
    }
    // Neither output gave an fps, so 40 is the default. A 10 here would mean that the good half of
    // the change with the bad brightness had been kept.
    EXPECT_EQ(outputs.json()[0].toObject()[QStringLiteral("fps")].toInt(), 40);

    const TBoardReply reply = outputs.change(R"({"left": {"enabled": false, "gamma": 2.5, "brightness": 30, "fps": 12}})");
    ASSERT_EQ(reply.status, 200) << reply.error.text().toStdString();
    // The reply lists the outputs in the board file's order, so left is at 0 and right at 1, even
    // though the change named only left.
    const QJsonObject left = reply.body.toArray()[0].toObject();
    EXPECT_FALSE(left[QStringLiteral("enabled")].toBool());
    EXPECT_DOUBLE_EQ(left[QStringLiteral("gamma")].toDouble(), 2.5);
    EXPECT_EQ(left[QStringLiteral("brightness")].toInt(), 30);
    EXPECT_EQ(left[QStringLiteral("fps")].toInt(), 12);
    // An output the change does not name keeps its settings.
    EXPECT_TRUE(reply.body.toArray()[1].toObject()[QStringLiteral("enabled")].toBool());
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes Google Test's own flags out of argc and argv before the tests run.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
