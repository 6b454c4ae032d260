// panneau-board's power and presets through its HTTP API, run as a
// program: off darkens the screen and keeps what it shows, on brings the
// brightness back, a preset replaces the playlists it names and puts its
// look over the clients', and both outlast a restart.

#include "board_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Runs the board as a separate process and judges it from outside, by the JSON and the PNG its
// HTTP API returns. The fixture writes this configuration to a temporary folder and starts the
// process with a state file beside it, so a second start within a test picks up what the first
// left. The helpers each send a fresh request, which lets the tests poll them until the screen has
// caught up with an accepted change.
const QByteArray Board = R"({
    "width": 40, "height": 16, "spot": {"width": 3, "height": 3},
    "look": {"spot": "#00ff00"},
    "zones": [{"name": "top", "height": 8}, {"name": "bottom", "y": 8}],
    "playlists": {"top": [{"text": "DAY", "entry": "print", "pause": 60000}],
                  "bottom": [{"text": "KEPT", "entry": "print", "pause": 60000}]},
    "presets": {
        "night": {"playlists": {"top": [{"text": "NIGHT", "entry": "print", "pause": 60000}]}, "look": {"brightness": 20}},
        "party": {"look": {"spot": "#ff00ff"}}
    }
})";

// The pixels of the screen that are not black, and of them the spot's
// own green.
std::pair<int, int> litPixels(TBoardProcess& board)
{
    // A body that does not decode as PNG gives an image of zero size, and so the counts 0 and 0.
    const QImage image = QImage::fromData(Request("GET", board.Url(QStringLiteral("/api/screen.png"))).Body, "PNG");
    int lit = 0;
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops alpha, since an opaque black pixel is 0xff000000 and not zero.
            lit += (image.pixel(x, y) & 0xffffff) != 0;
            // The look's #00ff00 at brightness 70: 255 * 70 / 100 = 178.5, rounded up to 179. At
            // another brightness, 20 for instance, this count stays 0.
            green += image.pixel(x, y) == qRgb(0, 179, 0);
        }
    }
    return { lit, green };
}

QStringList texts(TBoardProcess& board, const QString& zone)
{
    QStringList texts;
    for (const QJsonValue& m : Request("GET", board.Url(QStringLiteral("/api/zones/") + zone)).Json()[QStringLiteral("messages")].toArray())
        texts.append(m[QStringLiteral("text")].toString());
    return texts;
}

QJsonObject boardJson(TBoardProcess& board)
{
    return Request("GET", board.Url(QStringLiteral("/api/board"))).Json().toObject();
}

class BoardSwitch : public testing::Test
{
protected:
    // Each call passes the same state file, and port 0 has the system pick a free port, so
    // addresses must come from the new board's Url() after a restart.
    std::unique_ptr<TBoardProcess> start()
    {
        auto board = std::make_unique<TBoardProcess>(QStringList {
            QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
            QDir(FDir.path()).filePath(QStringLiteral("state.json")), QStringLiteral("--board"), FFile });
        return board;
    }
    QTemporaryDir FDir;
    // Its initializer writes into FDir, so FDir has to be declared before it.
    QString FFile { WriteFile(FDir, QStringLiteral("board.json"), Board) };
};

TEST_F(BoardSwitch, OffDarkensEverySpotAndOnBringsTheBrightnessBack)
{
    auto board = start();
    ASSERT_TRUE(board->Started()) << board->StandardError().toStdString();
    ASSERT_EQ(Request("PUT", board->Url(QStringLiteral("/api/look")), R"({"brightness": 70})").Status, 200);
    // Waiting for the dimmed green ensures that the count kept below is taken at brightness 70.
    ASSERT_TRUE(WaitFor([&] { return litPixels(*board).second > 0; }));
    const int litBefore = litPixels(*board).first;

    const TReply off = Request("PUT", board->Url(QStringLiteral("/api/power")), R"({"on": false})");
    ASSERT_EQ(off.Status, 200) << off.Body.toStdString();
    QJsonObject json = boardJson(*board);
    // The defaults here and below are the wrong answers, true and -1, so a missing or mistyped
    // value fails the check.
    EXPECT_FALSE(json[QStringLiteral("on")].toBool(true));
    EXPECT_EQ(json[QStringLiteral("brightness")].toInt(-1), 0);
    EXPECT_TRUE(WaitFor([&] { return litPixels(*board).first == 0; }));
    // Off, the board still takes and keeps what it is told.
    ASSERT_EQ(Request("POST", board->Url(QStringLiteral("/api/zones/bottom/messages")), R"({"text": "WHILE OFF"})").Status, 201);
    EXPECT_EQ(texts(*board, QStringLiteral("bottom")), (QStringList { QStringLiteral("KEPT"), QStringLiteral("WHILE OFF") }));

    // Off outlasts a restart.
    board.reset();
    board = start();
    ASSERT_TRUE(board->Started()) << board->StandardError().toStdString();
    EXPECT_FALSE(boardJson(*board)[QStringLiteral("on")].toBool(true));
    // Read once, without waiting: the restarted board has to be dark already in the first picture
    // it serves.
    EXPECT_EQ(litPixels(*board).first, 0);

    ASSERT_EQ(Request("PUT", board->Url(QStringLiteral("/api/power")), R"({"on": true})").Status, 200);
    json = boardJson(*board);
    EXPECT_TRUE(json[QStringLiteral("on")].toBool(false));
    // The 70 was set before the restart, so the client's brightness has to survive both being off
    // and the new process.
    EXPECT_EQ(json[QStringLiteral("brightness")].toInt(), 70);
    // The spots at the look's brightness and the unlit ones in their
    // colour again.
    EXPECT_TRUE(WaitFor([&] { return litPixels(*board).second > 0 && litPixels(*board).first == litBefore; }));

    // In turn a value of the wrong type, a missing key, an unknown key beside a valid one, and
    // broken JSON.
    for (const QByteArray& body : { QByteArray(R"({"on": "yes"})"), QByteArray(R"({})"), QByteArray(R"({"on": true, "x": 1})"), QByteArray("[") }) {
        const TReply refused = Request("PUT", board->Url(QStringLiteral("/api/power")), body);
        EXPECT_EQ(refused.Status, 400) << body.toStdString();
        EXPECT_FALSE(refused.Json()[QStringLiteral("error")].toString().isEmpty()) << body.toStdString();
    }
    EXPECT_TRUE(boardJson(*board)[QStringLiteral("on")].toBool(false));
}

TEST_F(BoardSwitch, APresetReplacesItsZonesAndPutsItsLookOver)
{
    auto board = start();
    ASSERT_TRUE(board->Started()) << board->StandardError().toStdString();
    QJsonObject json = boardJson(*board);
    EXPECT_TRUE(json[QStringLiteral("preset")].isNull());
    EXPECT_EQ(json[QStringLiteral("presets")].toArray(), (QJsonArray { QStringLiteral("night"), QStringLiteral("party") }));
    // Brightness is also set by "night" (20 against 90) while glow is not, so one request tests
    // both the overriding and the keeping.
    ASSERT_EQ(Request("PUT", board->Url(QStringLiteral("/api/look")), R"({"brightness": 90, "glow": true})").Status, 200);

    const TReply night = Request("PUT", board->Url(QStringLiteral("/api/preset")), R"({"preset": "night"})");
    ASSERT_EQ(night.Status, 200) << night.Body.toStdString();
    EXPECT_EQ(texts(*board, QStringLiteral("top")), QStringList { QStringLiteral("NIGHT") });
    EXPECT_EQ(texts(*board, QStringLiteral("bottom")), QStringList { QStringLiteral("KEPT") });
    json = boardJson(*board);
    EXPECT_EQ(json[QStringLiteral("preset")].toString(), QStringLiteral("night"));
    EXPECT_EQ(json[QStringLiteral("brightness")].toInt(), 20);
    // The clients' look beyond what the preset sets stays.
    EXPECT_TRUE(json[QStringLiteral("look")][QStringLiteral("glow")].toBool(false));
    // The message list is checked right after the reply, but what the zone is showing is polled,
    // as it may follow later.
    EXPECT_TRUE(WaitFor([&] {
        return Request("GET", board->Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("showing")].toString() == QLatin1String("NIGHT");
    }));

    const TReply unknown = Request("PUT", board->Url(QStringLiteral("/api/preset")), R"({"preset": "morning"})");
    EXPECT_EQ(unknown.Status, 404);
    EXPECT_EQ(unknown.Json()[QStringLiteral("field")].toString(), QStringLiteral("preset"));
    EXPECT_EQ(Request("PUT", board->Url(QStringLiteral("/api/preset")), R"({"preset": 3})").Status, 400);

    // The old process must be gone first: assignment alone would run start() before destroying it,
    // with two boards on one state file.
    board.reset();
    board = start();
    ASSERT_TRUE(board->Started()) << board->StandardError().toStdString();
    EXPECT_EQ(boardJson(*board)[QStringLiteral("preset")].toString(), QStringLiteral("night"));
    // The configuration still gives "top" the text DAY, so NIGHT here comes from the kept preset,
    // which the two refused requests did not displace.
    EXPECT_EQ(texts(*board, QStringLiteral("top")), QStringList { QStringLiteral("NIGHT") });
}

}

int main(int argc, char** argv)
{
    // Qt's event loop needs the application object, so it is made before the tests run and
    // outlives them.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
