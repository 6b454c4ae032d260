// panneau-board on a real mosquitto broker that the test starts with a
// configuration of its own, fed and watched with mosquitto_pub and
// mosquitto_sub: a message by topic, errors, retained state and status, a
// group topic that reaches two boards, the broker going away and coming
// back, what was published while the board was down, and a login from a
// password file.

#include "board_process.h"
#include "mqtt_broker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The texts of a zone's playlist as the board tells them over HTTP.
QStringList Texts(TBoardProcess& board, const QString& zone = QStringLiteral("main"))
{
    QStringList texts;
    const QJsonArray messages = Request("GET", board.Url(QStringLiteral("/api/zones/") + zone)).Json()[QStringLiteral("messages")].toArray();
    for (const QJsonValue& message : messages)
        texts.append(message[QStringLiteral("text")].toString());
    return texts;
}

class BoardMqtt : public testing::Test
{
protected:
    std::unique_ptr<TBoardProcess> StartBoard(const QString& name, QStringList more = {})
    {
        auto board = std::make_unique<TBoardProcess>(
            QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(FDir.path()).filePath(name + QStringLiteral(".json")), QStringLiteral("--mqtt"), FBroker.Address(),
                          QStringLiteral("--name"), name }
            + more);
        return board;
    }
    bool Online(const QString& name) { return FBroker.First(QStringLiteral("panneau/%1/status").arg(name)) == "online"; }

    QTemporaryDir FDir;
    TBroker FBroker;
};

TEST_F(BoardMqtt, TopicsInStateStatusAndErrorsOut)
{
    auto board = StartBoard(QStringLiteral("hall"));
    ASSERT_TRUE(board->Started());
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("hall")); }, 10000));

    // The live events go out on the events topic too, among them the
    // change of the playlist (the board's own address, shown before it,
    // sends its own events).
    QProcess events;
    events.start(QString::fromUtf8(MOSQUITTO_SUB_PROGRAM),
                 FBroker.Client() + QStringList { QStringLiteral("-t"), QStringLiteral("panneau/hall/events"), QStringLiteral("-W"),
                                                  QStringLiteral("15") });
    ASSERT_TRUE(events.waitForStarted());
    WaitFor([] { return false; }, 300);
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/zones/main/messages/set"),
                                R"([{"text": "BY MQTT", "id": "first", "entry": "print", "pause": 60000}])"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*board) == QStringList { QStringLiteral("BY MQTT") }; }));
    QByteArray told;
    const auto playlistEvent = [&] {
        told += events.readAllStandardOutput();
        for (const QByteArray& line : told.split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event[QStringLiteral("event")].toString() == QLatin1String("playlist") && event[QStringLiteral("zone")].toString() == QLatin1String("main"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(WaitFor(playlistEvent, 10000)) << told.toStdString();
    events.kill();
    events.waitForFinished(2000);
    EXPECT_TRUE(WaitFor([&] {
        return Request("GET", board->Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("showing")].toString()
            == QLatin1String("BY MQTT");
    }));
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/zones/0/messages/add"), R"({"text": "SECOND"})"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*board).size() == 2; }));
    // The state, retained, holds both.
    EXPECT_TRUE(WaitFor([&] { return FBroker.First(QStringLiteral("panneau/hall/state")).contains("SECOND"); }));

    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/look"), R"({"brightness": 25})"));
    EXPECT_TRUE(WaitFor([&] {
        return Request("GET", board->Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("brightness")].toInt() == 25;
    }));

    // A refused payload changes nothing and is told on the errors topic.
    const QJsonObject error = QJsonDocument::fromJson(FBroker.FirstAfter(QStringLiteral("panneau/hall/errors"), [&] {
                                  return FBroker.Publish(QStringLiteral("panneau/hall/zones/main/messages/add"), R"({"text": "X", "entry": "fade"})");
                              })).object();
    EXPECT_EQ(error[QStringLiteral("field")].toString(), QStringLiteral("entry"));
    EXPECT_EQ(error[QStringLiteral("status")].toInt(), 400);
    EXPECT_EQ(Texts(*board).size(), 2);

    // replace: the message its id names, in its place, shown at once
    // though its pause of a minute is not over; without an id, refused.
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/zones/main/messages/replace"),
                                R"({"id": "first", "text": "REPLACED", "entry": "print", "pause": 60000})"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*board) == QStringList { QStringLiteral("REPLACED"), QStringLiteral("SECOND") }; }));
    const auto showing = [&] { return Request("GET", board->Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("showing")].toString(); };
    EXPECT_TRUE(WaitFor([&] { return showing() == QLatin1String("REPLACED"); }, 2000));
    const QJsonObject noId = QJsonDocument::fromJson(FBroker.FirstAfter(QStringLiteral("panneau/hall/errors"), [&] {
                                 return FBroker.Publish(QStringLiteral("panneau/hall/zones/main/messages/replace"), R"({"text": "X"})");
                             })).object();
    EXPECT_EQ(noId[QStringLiteral("field")].toString(), QStringLiteral("id"));

    // notify/clear ends the notification showing.
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/notify"), R"({"text": "ALARM", "entry": "print", "pause": 60000})"));
    EXPECT_TRUE(WaitFor([&] { return showing() == QLatin1String("ALARM"); }));
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/notify/clear"), ""));
    EXPECT_TRUE(WaitFor([&] { return showing() == QLatin1String("REPLACED"); }));

    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/zones/main/messages/clear"), ""));
    EXPECT_TRUE(WaitFor([&] { return Texts(*board).isEmpty(); }));
}

// The outputs topic changes what PUT /api/outputs changes, and refuses
// what only the board file may set.
TEST_F(BoardMqtt, TheOutputsTopicSwitchesAnOutputAndNeverMovesIt)
{
    const QString file = WriteFile(FDir, QStringLiteral("leds.json"),
                                   R"({"outputs": [{"name": "strip", "protocol": "ddp", "host": "127.0.0.1", "port": 9}]})");
    auto board = StartBoard(QStringLiteral("hall"), { QStringLiteral("--board"), file });
    ASSERT_TRUE(board->Started());
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("hall")); }, 10000));
    const auto strip = [&] {
        return Request("GET", board->Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("outputs")][0].toObject();
    };
    ASSERT_TRUE(strip()[QStringLiteral("enabled")].toBool());
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/outputs"), R"({"strip": {"enabled": false, "gamma": 2}})"));
    EXPECT_TRUE(WaitFor([&] { return !strip()[QStringLiteral("enabled")].toBool(); }));
    EXPECT_DOUBLE_EQ(strip()[QStringLiteral("gamma")].toDouble(), 2.0);

    QProcess errors;
    errors.start(QString::fromUtf8(MOSQUITTO_SUB_PROGRAM),
                 FBroker.Client() + QStringList { QStringLiteral("-t"), QStringLiteral("panneau/hall/errors"), QStringLiteral("-C"),
                                                  QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("10") });
    ASSERT_TRUE(errors.waitForStarted());
    WaitFor([] { return false; }, 300);
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/hall/outputs"), R"({"strip": {"host": "10.9.9.9"}})"));
    ASSERT_TRUE(errors.waitForFinished(12000));
    const QJsonObject error = QJsonDocument::fromJson(errors.readAllStandardOutput()).object();
    EXPECT_EQ(error[QStringLiteral("field")].toString(), QStringLiteral("strip.host"));
    EXPECT_EQ(error[QStringLiteral("status")].toInt(), 400);
    EXPECT_EQ(strip()[QStringLiteral("host")].toString(), QStringLiteral("127.0.0.1"));
}

// A change that the disk cannot take is told on the errors topic as 507,
// and the board goes on without it.
TEST_F(BoardMqtt, AFullDiskIsToldOnTheErrorsTopic)
{
    TSmallDisk disk(64);
    NEED_SMALL_DISK(disk);
    TBoardProcess board({ QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          disk.Path(QStringLiteral("hall.json")), QStringLiteral("--mqtt"), FBroker.Address(), QStringLiteral("--name"),
                          QStringLiteral("hall") });
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("hall")); }, 10000));
    // All but 1 KiB taken.
    QFile filler(disk.Path(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(63 * 1024, '\0'));
    filler.close();

    const QJsonObject error = QJsonDocument::fromJson(FBroker.FirstAfter(QStringLiteral("panneau/hall/errors"), [&] {
                                  return FBroker.Publish(QStringLiteral("panneau/hall/zones/main/messages/add"),
                                                         R"({"text": ")" + QByteArray(1000, 'X') + R"("})");
                              })).object();
    EXPECT_EQ(error[QStringLiteral("status")].toInt(), 507) << QJsonDocument(error).toJson().toStdString();
    EXPECT_FALSE(Texts(board).contains(QString(1000, QLatin1Char('X'))));
}

// A command left retained on the broker is not taken, at the board's
// first connection nor at the next ones, and each time the errors topic
// says so; the same command sent live is taken.
TEST_F(BoardMqtt, ARetainedCommandIsNotTaken)
{
    const QString add = QStringLiteral("panneau/hall/zones/main/messages/add");
    ASSERT_TRUE(FBroker.Publish(add, R"({"text": "LEFT RETAINED"})", TBroker::Retained));
    const auto errors = FBroker.Watch(QStringLiteral("panneau/hall/errors"), 12);
    WaitFor([] { return false; }, 300);
    auto board = StartBoard(QStringLiteral("hall"));
    ASSERT_TRUE(board->Started());
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("hall")); }, 10000));
    QByteArray told;
    EXPECT_TRUE(WaitFor([&] { return (told += errors->readAllStandardOutput()).contains("retained"); }, 10000)) << told.toStdString();
    EXPECT_TRUE(told.contains(add.toUtf8())) << told.toStdString();
    ASSERT_TRUE(FBroker.Publish(add, R"({"text": "LIVE"})"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*board).contains(QStringLiteral("LIVE")); }));
    // The broker away and back: the board connects again, and again does
    // not take it.
    FBroker.Stop();
    ASSERT_TRUE(FBroker.Start());
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("hall")); }, 15000));
    ASSERT_TRUE(FBroker.Publish(add, R"({"text": "AFTER"})"));
    ASSERT_TRUE(WaitFor([&] { return Texts(*board).contains(QStringLiteral("AFTER")); }, 10000));
    EXPECT_FALSE(Texts(*board).contains(QStringLiteral("LEFT RETAINED")));
    EXPECT_EQ(Texts(*board).count(QStringLiteral("LIVE")), 1);
}

// The board tells the broker the largest packet it takes: a bigger one is
// never sent to it (nor refused by it: nothing on the errors topic), and
// the next message arrives as usual.
TEST_F(BoardMqtt, TheBrokerSendsNothingOverThePacketSize)
{
    auto board = StartBoard(QStringLiteral("hall"));
    ASSERT_TRUE(board->Started());
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("hall")); }, 10000));
    const auto errors = FBroker.Watch(QStringLiteral("panneau/hall/errors"), 4);
    WaitFor([] { return false; }, 300);
    const QString add = QStringLiteral("panneau/hall/zones/main/messages/add");
    ASSERT_TRUE(FBroker.Publish(add, R"({"text": ")" + QByteArray(100 * 1024, 'X') + R"("})"));
    ASSERT_TRUE(FBroker.Publish(add, R"({"text": "SMALL"})"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*board).contains(QStringLiteral("SMALL")); }));
    ASSERT_TRUE(errors->waitForFinished(8000));
    EXPECT_TRUE(errors->readAllStandardOutput().isEmpty());
}

TEST_F(BoardMqtt, AGroupTopicReachesEveryBoardOfTheGroup)
{
    auto left = StartBoard(QStringLiteral("left"), { QStringLiteral("--group"), QStringLiteral("lobby") });
    auto right = StartBoard(QStringLiteral("right"), { QStringLiteral("--group"), QStringLiteral("lobby"), QStringLiteral("--group"),
                                                       QStringLiteral("all") });
    auto other = StartBoard(QStringLiteral("other"), { QStringLiteral("--group"), QStringLiteral("all") });
    ASSERT_TRUE(left->Started() && right->Started() && other->Started());
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("left")) && Online(QStringLiteral("right")) && Online(QStringLiteral("other")); }, 10000));
    const QStringList before = Texts(*other);
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/lobby/zones/main/messages/add"), R"({"text": "WELCOME"})"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*left).contains(QStringLiteral("WELCOME")) && Texts(*right).contains(QStringLiteral("WELCOME")); }));
    EXPECT_EQ(Texts(*other), before);
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/all/notify"), R"({"text": "CLOSING", "entry": "print"})"));
    EXPECT_TRUE(WaitFor([&] {
        return Request("GET", other->Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("showing")].toString()
            == QLatin1String("CLOSING");
    }));
}

TEST_F(BoardMqtt, TheBoardComesBackAfterTheBrokerAndGetsWhatItMissed)
{
    auto board = StartBoard(QStringLiteral("gate"));
    ASSERT_TRUE(board->Started());
    ASSERT_TRUE(WaitFor([&] { return Online(QStringLiteral("gate")); }, 10000));

    FBroker.Stop();
    WaitFor([] { return false; }, 500);
    ASSERT_TRUE(FBroker.Start());
    // Published at once: the board may not be back yet; its session keeps it.
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/gate/zones/main/messages/add"), R"({"text": "AFTER RESTART"})"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*board).contains(QStringLiteral("AFTER RESTART")); }, 15000));
    EXPECT_TRUE(WaitFor([&] { return Online(QStringLiteral("gate")); }, 10000));

    // Killed: the broker tells "offline", retained.
    ::kill(pid_t(board->Pid()), SIGKILL);
    board->Kill();
    EXPECT_TRUE(WaitFor([&] { return FBroker.First(QStringLiteral("panneau/gate/status")) == "offline"; }, 10000));

    // What was published while it was down arrives when it is back.
    ASSERT_TRUE(FBroker.Publish(QStringLiteral("panneau/gate/zones/main/messages/add"), R"({"text": "WHILE DOWN"})"));
    board = StartBoard(QStringLiteral("gate"));
    ASSERT_TRUE(board->Started());
    EXPECT_TRUE(WaitFor([&] { return Texts(*board).contains(QStringLiteral("WHILE DOWN")); }, 10000));
    EXPECT_TRUE(Texts(*board).contains(QStringLiteral("AFTER RESTART")));
}


// A broker that takes only a login from its password file: the board with
// the user and the password file gets in and takes a message by topic;
// the one with a wrong password stays out and says why on its standard
// error. TLS (--mqtt-cafile) needs certificates and is not tested here.
TEST(BoardMqttLogin, APasswordFileLogsInAndAWrongOneIsTold)
{
    QTemporaryDir dir;
    const QString passwords = QDir(dir.path()).filePath(QStringLiteral("passwords"));
    QProcess make;
    make.start(QString::fromUtf8(MOSQUITTO_PASSWD_PROGRAM),
               { QStringLiteral("-b"), QStringLiteral("-c"), passwords, QStringLiteral("panel"), QStringLiteral("s3cret") });
    ASSERT_TRUE(make.waitForFinished(10000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();
    TBroker broker("allow_anonymous false\npassword_file " + passwords.toUtf8() + "\n", QStringLiteral("panel"), QStringLiteral("s3cret"));

    // Anonymous clients are refused: the login is what lets the board in.
    QProcess anonymous;
    anonymous.start(QString::fromUtf8(MOSQUITTO_PUB_PROGRAM), broker.Client().mid(0, 4) + QStringList { QStringLiteral("-t"), QStringLiteral("x"),
                                                                                                        QStringLiteral("-m"), QStringLiteral("x") });
    ASSERT_TRUE(anonymous.waitForFinished(5000));
    EXPECT_NE(anonymous.exitCode(), 0);

    const auto start = [&](const QString& name, const QByteArray& password) {
        return std::make_unique<TBoardProcess>(QStringList {
            QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
            QDir(dir.path()).filePath(name + QStringLiteral(".json")), QStringLiteral("--mqtt"), broker.Address(), QStringLiteral("--name"), name,
            QStringLiteral("--mqtt-user"), QStringLiteral("panel"), QStringLiteral("--mqtt-password-file"),
            WriteFile(dir, name + QStringLiteral(".password"), password) });
    };
    auto good = start(QStringLiteral("signed"), "s3cret\n");
    auto bad = start(QStringLiteral("refused"), "wrong\n");
    ASSERT_TRUE(good->Started() && bad->Started());
    ASSERT_TRUE(WaitFor([&] { return broker.First(QStringLiteral("panneau/signed/status")) == "online"; }, 10000));
    ASSERT_TRUE(broker.Publish(QStringLiteral("panneau/signed/zones/main/messages/add"), R"({"text": "BY LOGIN"})"));
    EXPECT_TRUE(WaitFor([&] { return Texts(*good).contains(QStringLiteral("BY LOGIN")); }, 10000));

    QByteArray said;
    EXPECT_TRUE(WaitFor([&] { return (said += bad->StandardError()).contains("refused the connection: Not authorized"); }, 10000))
        << "said: " << said.toStdString();
    ASSERT_TRUE(broker.Publish(QStringLiteral("panneau/refused/zones/main/messages/add"), R"({"text": "BY LOGIN"})"));
    EXPECT_TRUE(broker.First(QStringLiteral("panneau/refused/status"), 2).isEmpty());
    EXPECT_FALSE(Texts(*bad).contains(QStringLiteral("BY LOGIN")));
    // Said once, not at every try again.
    said += bad->StandardError();
    EXPECT_EQ(said.count("refused the connection"), 1) << "said: " << said.toStdString();
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
