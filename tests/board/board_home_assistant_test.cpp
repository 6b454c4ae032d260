// panneau-board announced to Home Assistant over a real mosquitto broker,
// with mosquitto_pub and mosquitto_sub doing what Home Assistant does:
// reading every retained config under the discovery prefix, publishing
// its payloads to the command topics and its birth message, and the
// board seen through its HTTP API and its screen.

#include "board_process.h"
#include "mqtt_broker.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// The minute-long pauses in the bottom zone keep ONE standing, so a change to TWO within the
// test's waits can only come from the next button. The presets differ in brightness, 10 against
// 100, which lets a switch be read back from the board. Two zones and a preset list are also what
// brings the number of announced configs to nine.
const QByteArray TwoZones = R"({
    "width": 40, "height": 16, "spot": {"width": 3, "height": 3},
    "zones": [{"name": "top", "height": 8}, {"name": "bottom", "y": 8}],
    "playlists": {"bottom": [{"text": "ONE", "entry": "print", "pause": 60000}, {"text": "TWO", "entry": "print", "pause": 60000}]},
    "presets": {"night": {"look": {"brightness": 10}}, "day": {"look": {"brightness": 100}}}
})";

// The retained messages under `filter`, by topic, as a subscriber that
// comes now gets them.
QMap<QString, QByteArray> retained(const TBroker& broker, const QString& filter)
{
    // The -v option prints the topic before each payload, --retained-only drops what is published
    // live, and -W 1 makes the subscriber leave after a second. A call therefore takes about a
    // second, which also sets the pace of the WaitFor loops that poll through it.
    QProcess sub;
    sub.start(QStringLiteral(MOSQUITTO_SUB_PROGRAM), broker.Client() + QStringList { QStringLiteral("-t"), filter, QStringLiteral("-v"),
                                                                                    QStringLiteral("--retained-only"), QStringLiteral("-W"),
                                                                                    QStringLiteral("1") });
    // Nothing tells a subscriber that it has had the last retained message, so the end of the
    // program is waited for, not its first output.
    sub.waitForFinished(5000);
    QMap<QString, QByteArray> messages;
    // A line is cut at its first space: "homeassistant/status online" gives the topic before it
    // and "online" after it. The empty piece behind the last line feed has no space, gives -1 and
    // is skipped.
    for (const QByteArray& line : sub.readAllStandardOutput().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            messages.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1));
    }
    return messages;
}

QJsonObject boardJson(TBoardProcess& board)
{
    return Request("GET", board.Url(QStringLiteral("/api/board"))).Json().toObject();
}

QString showing(TBoardProcess& board, const QString& zone)
{
    return Request("GET", board.Url(QStringLiteral("/api/zones/") + zone)).Json()[QStringLiteral("showing")].toString();
}

class BoardHomeAssistant : public testing::Test
{
protected:
    // The list given as more takes the place of --ha-discovery, it is not added to it: a start
    // with --ha-remove runs without discovery. Within one test the boards share the name hall and
    // the state file hall.json, so a later board follows on from the one before it.
    std::unique_ptr<TBoardProcess> start(const QByteArray& file, QStringList more = { QStringLiteral("--ha-discovery") })
    {
        return std::make_unique<TBoardProcess>(
            QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(FDir.path()).filePath(QStringLiteral("hall.json")), QStringLiteral("--mqtt"), FBroker.Address(),
                          QStringLiteral("--name"), QStringLiteral("hall"), QStringLiteral("--board"),
                          WriteFile(FDir, QStringLiteral("board.json"), file) }
            + more);
    }
    // A payload that is not a JSON object still gets its key here, with an empty object as value,
    // so it counts in the size and then fails the checks on its fields.
    QMap<QString, QJsonObject> configs()
    {
        QMap<QString, QJsonObject> configs;
        const QMap<QString, QByteArray> messages = retained(FBroker, QStringLiteral("homeassistant/#"));
        for (auto it = messages.begin(); it != messages.end(); ++it)
            configs.insert(it.key(), QJsonDocument::fromJson(it.value()).object());
        return configs;
    }
    // A topic with nothing retained gives an empty array, which equals none of the expected
    // states, so a WaitFor around it goes on polling.
    QByteArray state(const QString& topic) { return retained(FBroker, topic).value(topic); }

    // The folder and the broker belong to the fixture and the boards to the test body, so a board
    // is gone before the broker it talks to and the folder it writes in.
    QTemporaryDir FDir;
    TBroker FBroker;
};

// One board goes through all the steps, and later ones lean on earlier ones: HELLO, set through
// the text entity, is what the top zone must return to once a notification is dismissed.
TEST_F(BoardHomeAssistant, EveryEntityIsAnnouncedAndEveryCommandTaken)
{
    auto board = start(TwoZones);
    ASSERT_TRUE(board->Started()) << board->StandardError().toStdString();
    QMap<QString, QJsonObject> announced;
    // Nine is one light, one notify, two texts, two sensors, one select and two buttons. The
    // lambda assigns to announced, so the set checked below is the very one that reached the size.
    ASSERT_TRUE(WaitFor([&] { return (announced = configs()).size() == 9; }, 10000)) << announced.size();

    // Every config, with the keys Home Assistant's MQTT integration needs.
    const QString node = QStringLiteral("homeassistant/%1/panneau-board_hall/%2/config");
    // The first placeholder of node is the component and the second the object. QMap keeps its
    // keys sorted, so the two key lists can be compared whatever order the configs came in.
    const QMap<QString, QStringList> needs {
        { node.arg(QStringLiteral("light"), QStringLiteral("light")),
          { QStringLiteral("command_topic"), QStringLiteral("state_topic"), QStringLiteral("brightness_command_topic"),
            QStringLiteral("brightness_state_topic") } },
        { node.arg(QStringLiteral("notify"), QStringLiteral("notify")), { QStringLiteral("command_topic") } },
        { node.arg(QStringLiteral("text"), QStringLiteral("text_top")), { QStringLiteral("command_topic"), QStringLiteral("state_topic") } },
        { node.arg(QStringLiteral("text"), QStringLiteral("text_bottom")), { QStringLiteral("command_topic"), QStringLiteral("state_topic") } },
        { node.arg(QStringLiteral("sensor"), QStringLiteral("showing_top")), { QStringLiteral("state_topic") } },
        { node.arg(QStringLiteral("sensor"), QStringLiteral("showing_bottom")), { QStringLiteral("state_topic") } },
        { node.arg(QStringLiteral("select"), QStringLiteral("preset")),
          { QStringLiteral("command_topic"), QStringLiteral("state_topic"), QStringLiteral("options") } },
        { node.arg(QStringLiteral("button"), QStringLiteral("dismiss")), { QStringLiteral("command_topic"), QStringLiteral("payload_press") } },
        { node.arg(QStringLiteral("button"), QStringLiteral("next")), { QStringLiteral("command_topic"), QStringLiteral("payload_press") } },
    };
    // Comparing the whole lists also catches a config too many, which the loop over needs would
    // pass by.
    ASSERT_EQ(announced.keys(), needs.keys());
    QStringList uniqueIds;
    for (auto it = needs.begin(); it != needs.end(); ++it) {
        const QJsonObject config = announced.value(it.key());
        for (const QString& key : it.value() + QStringList { QStringLiteral("name"), QStringLiteral("unique_id") })
            EXPECT_FALSE(config.value(key).isUndefined()) << it.key().toStdString() << " has no " << key.toStdString();
        EXPECT_EQ(config[QStringLiteral("availability_topic")].toString(), QStringLiteral("panneau/hall/status")) << it.key().toStdString();
        EXPECT_EQ(config[QStringLiteral("device")][QStringLiteral("identifiers")].toArray(), QJsonArray { QStringLiteral("panneau-board_hall") });
        EXPECT_FALSE(config[QStringLiteral("device")][QStringLiteral("sw_version")].toString().isEmpty());
        uniqueIds.append(config[QStringLiteral("unique_id")].toString());
    }
    // The ids are distinct if removing duplicates leaves as many as there are configs.
    uniqueIds.removeDuplicates();
    EXPECT_EQ(uniqueIds.size(), needs.size());
    const QJsonObject light = announced.value(node.arg(QStringLiteral("light"), QStringLiteral("light")));
    // With a scale of 100, the 40 published below is the same 40 that /api/board reports, with no
    // conversion from Home Assistant's default of 255.
    EXPECT_EQ(light[QStringLiteral("brightness_scale")].toInt(), 100);
    EXPECT_EQ(announced.value(node.arg(QStringLiteral("text"), QStringLiteral("text_top")))[QStringLiteral("max")].toInt(), 255);
    EXPECT_EQ(announced.value(node.arg(QStringLiteral("select"), QStringLiteral("preset")))[QStringLiteral("options")].toArray(),
              (QJsonArray { QStringLiteral("day"), QStringLiteral("night") }));
    // Topics are read from the announced configs and not spelled out, so the test publishes and
    // listens just where Home Assistant would be told to.
    const auto topic = [&](const QString& component, const QString& object, const char* key) {
        return announced.value(node.arg(component, object))[QLatin1String(key)].toString();
    };

    // The light: off darkens the screen, on and a brightness come back.
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("light"), QStringLiteral("light"), "command_topic"), "OFF"));
    // The default of true makes an answer without the key count as still on, so a failed request
    // cannot pass for a dark board.
    EXPECT_TRUE(WaitFor([&] { return !boardJson(*board)[QStringLiteral("on")].toBool(true); }));
    EXPECT_TRUE(WaitFor([&] { return state(topic(QStringLiteral("light"), QStringLiteral("light"), "state_topic")) == "OFF"; }));
    // A null image has no rows and the loop would pass without looking at a pixel, hence the check
    // before it. The mask drops the alpha byte and leaves the three colours, which must all be
    // zero.
    const QImage dark = QImage::fromData(Request("GET", board->Url(QStringLiteral("/api/screen.png"))).Body, "PNG");
    ASSERT_FALSE(dark.isNull());
    for (int y = 0; y < dark.height(); ++y) {
        for (int x = 0; x < dark.width(); ++x)
            ASSERT_EQ(dark.pixel(x, y) & 0xffffff, 0u) << x << "," << y;
    }
    // The brightness is sent while the light is off, and the wait below asks for both at once: on,
    // and at 40 instead of an earlier level.
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("light"), QStringLiteral("light"), "brightness_command_topic"), "40"));
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("light"), QStringLiteral("light"), "command_topic"), "ON"));
    EXPECT_TRUE(WaitFor([&] {
        const QJsonObject json = boardJson(*board);
        return json[QStringLiteral("on")].toBool() && json[QStringLiteral("brightness")].toInt() == 40;
    }));
    EXPECT_TRUE(WaitFor([&] { return state(topic(QStringLiteral("light"), QStringLiteral("light"), "brightness_state_topic")) == "40"; }));

    // A text replaces the zone's playlist; its state and the sensor follow.
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("text"), QStringLiteral("text_top"), "command_topic"), "HELLO"));
    EXPECT_TRUE(WaitFor([&] { return showing(*board, QStringLiteral("top")) == QLatin1String("HELLO"); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return state(topic(QStringLiteral("text"), QStringLiteral("text_top"), "state_topic")) == "HELLO"; }));
    EXPECT_TRUE(WaitFor([&] { return state(topic(QStringLiteral("sensor"), QStringLiteral("showing_top"), "state_topic")) == "HELLO"; }));

    // The select switches the preset.
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("select"), QStringLiteral("preset"), "command_topic"), "night"));
    EXPECT_TRUE(WaitFor([&] { return boardJson(*board)[QStringLiteral("preset")].toString() == QLatin1String("night"); }));
    EXPECT_TRUE(WaitFor([&] { return state(topic(QStringLiteral("select"), QStringLiteral("preset"), "state_topic")) == "night"; }));
    // The night preset's look carries 10, which must win over the 40 set through the light before.
    EXPECT_EQ(boardJson(*board)[QStringLiteral("brightness")].toInt(), 10);

    // Next moves each zone on; a notification interrupts until dismissed.
    EXPECT_TRUE(WaitFor([&] { return showing(*board, QStringLiteral("bottom")) == QLatin1String("ONE"); }));
    // ONE has a pause of 60000 ms, so TWO appearing within the wait shows that the press moved the
    // zone on.
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("button"), QStringLiteral("next"), "command_topic"), "PRESS"));
    EXPECT_TRUE(WaitFor([&] { return showing(*board, QStringLiteral("bottom")) == QLatin1String("TWO"); }));
    // The notify topic takes a JSON object, as here, and also bare text, as with DRYER further
    // down.
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("notify"), QStringLiteral("notify"), "command_topic"),
                                R"({"text": "WASHING DONE", "entry": "print", "pause": 60000})"));
    EXPECT_TRUE(WaitFor([&] { return showing(*board, QStringLiteral("top")) == QLatin1String("WASHING DONE"); }));
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("button"), QStringLiteral("dismiss"), "command_topic"), "PRESS"));
    EXPECT_TRUE(WaitFor([&] { return showing(*board, QStringLiteral("top")) == QLatin1String("HELLO"); }));
    ASSERT_TRUE(FBroker.Publish(topic(QStringLiteral("notify"), QStringLiteral("notify"), "command_topic"), "DRYER"));
    EXPECT_TRUE(WaitFor([&] { return showing(*board, QStringLiteral("top")).contains(QLatin1String("DRY")); }));

    // A payload that is not Home Assistant's goes to the errors topic.
    const QByteArray error = FBroker.FirstAfter(QStringLiteral("panneau/hall/errors"), [&] {
        return FBroker.Publish(topic(QStringLiteral("light"), QStringLiteral("light"), "command_topic"), "MAYBE");
    });
    // MAYBE is neither ON nor OFF. The refusal is told with the HTTP API's own status number, and
    // the light stays on as it was.
    EXPECT_EQ(QJsonDocument::fromJson(error)[QStringLiteral("status")].toInt(), 400) << error.toStdString();
    EXPECT_TRUE(boardJson(*board)[QStringLiteral("on")].toBool());

    // Home Assistant's birth message: every config again.
    auto watch = FBroker.Watch(QStringLiteral("homeassistant/+/+/+/config"), 10);
    // The condition is never true, so this is a plain pause of 300 ms for the retained configs to
    // arrive. Were they not drained first, those nine lines alone would satisfy the count below.
    WaitFor([] { return false; }, 300);
    watch->readAllStandardOutput(); // the retained ones a new subscriber gets
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("homeassistant/status"), "online"));
    QByteArray again;
    EXPECT_TRUE(WaitFor([&] {
        // Reading empties the process's buffer, so the pieces are gathered over the polls; each
        // message ends with a line feed.
        again += watch->readAllStandardOutput();
        return again.count('\n') >= 9;
    }, 5000)) << again.toStdString();
}

// The number of configs tells the story: nine of the board's and one foreign make 10, the smaller
// board leaves 7, and the removal leaves 1.
TEST_F(BoardHomeAssistant, RemoveEmptiesExactlyWhatWasAnnounced)
{
    // Another device's config, which the board never announced.
    const QString foreign = QStringLiteral("homeassistant/sensor/washer/state/config");
    ASSERT_TRUE(FBroker.Publish(foreign, R"({"name": "Washer"})", TBroker::Retained));
    auto board = start(TwoZones);
    ASSERT_TRUE(board->Started()) << board->StandardError().toStdString();
    ASSERT_TRUE(WaitFor([&] { return configs().size() == 10; }, 10000));
    // The first board must be gone before the next starts, as both use the same name, topics and
    // state file.
    board.reset();

    // A board file that lost a zone and its presets: their configs go.
    auto smaller = start(R"({"width": 40, "height": 8, "zones": [{"name": "top"}]})");
    ASSERT_TRUE(smaller->Started()) << smaller->StandardError().toStdString();
    QMap<QString, QJsonObject> left;
    // Lost are the text and the sensor of the bottom zone and the preset select: 10 - 3 = 7, with
    // the washer's still among them.
    EXPECT_TRUE(WaitFor([&] { return (left = configs()).size() == 7; }, 10000)) << left.size();
    EXPECT_FALSE(left.contains(QStringLiteral("homeassistant/text/panneau-board_hall/text_bottom/config")));
    EXPECT_FALSE(left.contains(QStringLiteral("homeassistant/select/panneau-board_hall/preset/config")));
    smaller.reset();

    // This run ends by itself, so its exit status is waited for instead of its start. The configs
    // are then read once without polling: they must already be emptied when the program exits.
    auto remove = start(TwoZones, { QStringLiteral("--ha-remove") });
    EXPECT_EQ(remove->WaitForExit(15000), 0) << remove->StandardError().toStdString();
    EXPECT_EQ(configs().keys(), QStringList { foreign });
}

}

int main(int argc, char** argv)
{
    // QProcess and the network classes need an application object, which gtest's own main would
    // not create, and it has to exist before the first test runs.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
