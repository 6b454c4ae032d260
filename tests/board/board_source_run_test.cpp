// panneau-board run as a program with sources on Python's web server:
// a message that names a source shows its value and follows it, a
// failing source is said once on the standard error and told in
// GET /api/board without its address, a stale value shows in the value
// that the board file dims it to, and clients may name only the board
// file's sources. Failures and stale values reach MQTT's errors and
// events topics on Debian's mosquitto.

#include "board_process.h"
#include "mqtt_broker.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Spots lit mostly green (the spot colour) and mostly blue (value 9's).
std::pair<int, int> greenAndBlue(const TBoardProcess& board)
{
    const QImage image = QImage::fromData(Request("GET", board.Url(QStringLiteral("/api/screen.png"))).Body, "PNG");
    int green = 0;
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            green += qGreen(pixel) > 100 && qGreen(pixel) > 2 * qBlue(pixel);
            blue += qBlue(pixel) > 100 && qBlue(pixel) > 2 * qGreen(pixel);
        }
    }
    return { green, blue };
}

QJsonObject sourceJson(const TBoardProcess& board, const QString& name)
{
    for (const QJsonValue& source : Request("GET", board.Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("sources")].toArray()) {
        if (source[QStringLiteral("name")] == name)
            return source.toObject();
    }
    return {};
}

QString showing(const TBoardProcess& board)
{
    return Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("showing")].toString();
}

TEST(BoardSources, AMessageShowsItsSourceAndTheBoardTellsHowItFares)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(PYTHON3_PROGRAM),
                 { QStringLiteral(SOURCE_SERVER), QStringLiteral("--route"), QStringLiteral("/w"), QStringLiteral(R"({"body": "{\"t\": 21.46}"})"),
                   QStringLiteral("--route"), QStringLiteral("/bad"), QStringLiteral(R"({"status": 500})") });
    ASSERT_TRUE(server.waitForStarted() && server.waitForReadyRead(10000));
    const QString origin = QStringLiteral("127.0.0.1:%1").arg(server.readLine().trimmed().toInt());
    const auto route = [&](const QByteArray& path, const QByteArray& json) {
        return Request("POST", QUrl(QStringLiteral("http://%1/_route%2").arg(origin, QString::fromLatin1(path))), json,
                       { { "Content-Type", "application/json" } }).Status;
    };

    TBroker broker;
    const auto errorsTopic = broker.Watch(QStringLiteral("panneau/panneau/errors"), 120);
    const auto eventsTopic = broker.Watch(QStringLiteral("panneau/panneau/events"), 120);

    QTemporaryDir dir;
    const QByteArray file = QStringLiteral(R"({
        "width": 64, "height": 8, "spot": {"width": 2, "height": 2},
        "look": {"spot": "#00ff00", "unlit": "black", "background": "black", "grid": "black", "values": {"9": "#0000ff"}},
        "sources": {
            "weather": {"url": "http://%1/w", "every": 10, "json": "/t", "decimals": 1, "format": "{} C",
                        "stale": {"after": 10, "value": 9}},
            "broken": {"url": "http://%1/bad", "every": 10, "json": "/t"}},
        "playlists": {"main": [{"source": "weather", "entry": "print", "pause": 600000}]}
    })").arg(origin).toUtf8();
    TBoardProcess board({ QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(dir.path()).filePath(QStringLiteral("state.json")), QStringLiteral("--board"),
                          WriteFile(dir, QStringLiteral("board.json"), file), QStringLiteral("--mqtt"), broker.Address() });
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    ASSERT_TRUE(WaitFor([&] { return showing(board) == QLatin1String("21.5 C"); })) << qPrintable(showing(board));
    EXPECT_GT(greenAndBlue(board).first, 0);

    const TReply state = Request("GET", board.Url(QStringLiteral("/api/board")));
    EXPECT_FALSE(state.Body.contains(origin.toUtf8())) << "a source's URL may hold a key: the board never tells it";
    const QJsonObject weather = sourceJson(board, QStringLiteral("weather"));
    EXPECT_EQ(weather[QStringLiteral("text")].toString(), QStringLiteral("21.5 C"));
    EXPECT_FALSE(weather[QStringLiteral("stale")].toBool(true));
    ASSERT_TRUE(WaitFor([&] { return !sourceJson(board, QStringLiteral("broken"))[QStringLiteral("error")].toString().isEmpty(); }));
    EXPECT_EQ(sourceJson(board, QStringLiteral("broken"))[QStringLiteral("error")].toString(),
              QStringLiteral("the server answered 500 Internal Server Error"));
    EXPECT_EQ(sourceJson(board, QStringLiteral("broken"))[QStringLiteral("text")].toString(), QStringLiteral("--"));

    // Clients name a source of the board file, never an address.
    const QUrl messages = board.Url(QStringLiteral("/api/zones/main/messages"));
    for (const QByteArray& body : { QByteArray(R"({"source": "rain"})"), QByteArray(R"({"source": "http://)") + origin.toUtf8() + "/w\"}",
                                    QByteArray(R"({"source": "weather", "text": "21"})") }) {
        const TReply refused = Request("POST", messages, body);
        EXPECT_EQ(refused.Status, 400) << body.constData();
        EXPECT_TRUE(refused.Json()[QStringLiteral("field")].toString() == QLatin1String("source")
                    || refused.Json()[QStringLiteral("field")].toString() == QLatin1String("text"))
            << refused.Body.constData();
    }
    EXPECT_EQ(Request("POST", board.Url(QStringLiteral("/api/notify")), R"({"source": "url", "text": "x"})").Status, 400);

    // The sign reads the new value at the next poll, as the message stands.
    ASSERT_EQ(route("/w", R"({"body": "{\"t\": 22}"})"), 204);
    ASSERT_TRUE(WaitFor([&] { return showing(board) == QLatin1String("22.0 C"); }, 15000)) << qPrintable(showing(board));

    // Failing, the value stands, then shows as stale: value 9, in blue.
    ASSERT_EQ(route("/w", R"({"status": 503})"), 204);
    ASSERT_TRUE(WaitFor([&] { return sourceJson(board, QStringLiteral("weather"))[QStringLiteral("stale")].toBool(); }, 25000));
    EXPECT_EQ(showing(board), QStringLiteral("22.0 C"));
    ASSERT_TRUE(WaitFor([&] { return greenAndBlue(board).second > 0; }));
    EXPECT_EQ(greenAndBlue(board).first, 0);

    // By now "broken" failed at three polls or more: said once.
    const QString errors = QString::fromUtf8(board.StandardError());
    EXPECT_EQ(errors.count(QStringLiteral("source broken: the server answered 500")), 1) << qPrintable(errors);
    EXPECT_EQ(errors.count(QStringLiteral("source weather: the server answered 503")), 1) << qPrintable(errors);
    // The failure that came once connected is on the errors topic once,
    // and the value gone stale among the events.
    QByteArray events;
    ASSERT_TRUE(WaitFor([&] { return (events += eventsTopic->readAllStandardOutput()).contains(R"("source":"weather","stale":true)"); }, 5000))
        << events.constData();
    errorsTopic->kill();
    errorsTopic->waitForFinished();
    const QString published = QString::fromUtf8(errorsTopic->readAllStandardOutput());
    EXPECT_EQ(published.count(QStringLiteral(R"({"error":"the server answered 503 Service Unavailable","source":"weather"})")), 1)
        << qPrintable(published);
    server.kill();
    server.waitForFinished();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
