// panneau-board run as a program and driven by real clients on loopback:
// every endpoint and error code, the front's refusals on the wire, the
// token and the rate limit, the picture of the board, live events over a
// WebSocket, refusals at start, the default state file, and nothing
// accepted lost across SIGKILL.

#include "board_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QDir>
#include <QDateTime>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Port 0 lets the system pick a free one, and the board's Url gives the address to use. The state
// file depends on the folder alone, so a second board started with the same folder takes up the
// state of the first.
QStringList Arguments(const QTemporaryDir& dir, QStringList more = {})
{
    return QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                         QDir(dir.path()).filePath(QStringLiteral("state.json")) }
        + more;
}

// Value 2 is green and the plain spot red, so a message's value can be told from its pixels. No
// brightness is given: the tests rely on the board then reporting 100 and on its look having no
// such key.
const QByteArray TwoZones = R"({
    "width": 40, "height": 16, "spot": {"width": 3, "height": 3},
    "look": {"spot": "#ff0000", "values": {"2": "#00ff00"}},
    "zones": [{"name": "top", "height": 8}, {"name": "bottom", "y": 8}],
    "folders": {"pictures": "pictures"}
})";

// The head of a GIF, all that a message's check reads.
const QByteArray GifHead("GIF89a\x05\x00\x07\x00", 10);

class BoardHttp : public testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running. Each test gets a fresh folder and
    // a board of its own, so none sees another's messages.
    void SetUp() override
    {
        // A picture in the folder, and the same outside it, where a path
        // in a name would find it.
        ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("pictures")));
        WriteFile(FDir, QStringLiteral("pictures/rain.gif"), GifHead);
        WriteFile(FDir, QStringLiteral("outside.gif"), GifHead);
        // A real picture is saved, so that a refusal of ../outside.png cannot be put down to a
        // missing or unreadable file.
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(QDir(FDir.path()).filePath(QStringLiteral("outside.png"))));
        // WriteFile runs while the arguments are built, so the board file is there before the
        // program starts. Its folder "pictures" is given as a relative path, and the test relies
        // on it being found beside the file.
        FBoard = std::make_unique<TBoardProcess>(
            Arguments(FDir, { QStringLiteral("--board"), WriteFile(FDir, QStringLiteral("board.json"), TwoZones) }));
        ASSERT_TRUE(FBoard->Started()) << FBoard->StandardError().toStdString();
    }
    QUrl Url(const QString& path) const { return FBoard->Url(path); }

    // Members are destroyed in reverse order: the board, declared after the folder, ends before
    // the folder it writes to is removed.
    QTemporaryDir FDir;
    std::unique_ptr<TBoardProcess> FBoard;
};

// The steps share one board and each builds on what the ones before left, so their order matters:
// the first message's id is kept to check the order of the list later.
TEST_F(BoardHttp, EveryEndpoint)
{
    TReply board = Request("GET", Url(QStringLiteral("/api/board")));
    ASSERT_EQ(board.Status, 200);
    EXPECT_EQ(board.Json()[QStringLiteral("width")].toInt(), 40);
    EXPECT_EQ(board.Json()[QStringLiteral("zones")][1][QStringLiteral("name")].toString(), QStringLiteral("bottom"));
    // The board file names no brightness, so this is the board's own default.
    EXPECT_EQ(board.Json()[QStringLiteral("brightness")].toInt(), 100);

    // No id is sent, so the board has to make one and return it; the next message brings its own
    // and must keep it.
    TReply added = Request("POST", Url(QStringLiteral("/api/zones/top/messages")), R"({"text": "ONE"})");
    ASSERT_EQ(added.Status, 201) << added.Body.toStdString();
    const QString one = added.Json()[QStringLiteral("id")].toString();
    // A zone by its index.
    added = Request("POST", Url(QStringLiteral("/api/zones/0/messages")), R"({"text": "TWO", "id": "two"})");
    ASSERT_EQ(added.Status, 201);
    EXPECT_EQ(added.Json()[QStringLiteral("id")].toString(), QStringLiteral("two"));

    TReply zone = Request("GET", Url(QStringLiteral("/api/zones/top")));
    ASSERT_EQ(zone.Status, 200);
    // The first message was addressed to "top" and the second to index 0. Both in one list, in the
    // order of posting, shows that the two forms mean the same zone.
    QJsonArray messages = zone.Json()[QStringLiteral("messages")].toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0][QStringLiteral("id")].toString(), one);
    EXPECT_EQ(messages[1][QStringLiteral("text")].toString(), QStringLiteral("TWO"));

    // A PUT on the list sets the whole playlist and answers with the ids, one for each message
    // sent.
    TReply set = Request("PUT", Url(QStringLiteral("/api/zones/bottom/messages")), R"([{"text": "A"}, {"text": "B"}])");
    ASSERT_EQ(set.Status, 200);
    EXPECT_EQ(set.Json()[QStringLiteral("ids")].toArray().size(), 2);

    EXPECT_EQ(Request("DELETE", Url(QStringLiteral("/api/zones/top/messages/two"))).Status, 204);
    EXPECT_EQ(Request("GET", Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("messages")].toArray().size(), 1);
    EXPECT_EQ(Request("DELETE", Url(QStringLiteral("/api/zones/bottom/messages"))).Status, 204);
    // Index 1 is the bottom zone, whose list was emptied by the line before.
    EXPECT_TRUE(Request("GET", Url(QStringLiteral("/api/zones/1"))).Json()[QStringLiteral("messages")].toArray().isEmpty());

    // The body holds only two keys, and the answer must still have the red spot from the board
    // file: a PUT of the look changes the keys it names and leaves the others.
    TReply look = Request("PUT", Url(QStringLiteral("/api/look")), R"({"brightness": 30, "shape": "round"})");
    ASSERT_EQ(look.Status, 200);
    EXPECT_EQ(look.Json()[QStringLiteral("shape")].toString(), QStringLiteral("round"));
    EXPECT_EQ(look.Json()[QStringLiteral("spot")].toString(), QStringLiteral("#ff0000"));
    EXPECT_EQ(Request("GET", Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("brightness")].toInt(), 30);

    TReply notify = Request("POST", Url(QStringLiteral("/api/notify")), R"({"text": "FIRE", "zone": "bottom"})");
    // A notification is answered 202 and not 201.
    EXPECT_EQ(notify.Status, 202);
}

// PUT of one message replaces it in its place; the message showing shows
// its new text at once, long before its pause of a minute is over.
TEST_F(BoardHttp, AMessageIsReplacedInItsPlace)
{
    const QUrl messages = Url(QStringLiteral("/api/zones/top/messages"));
    // The first message stands for 60000 ms, so it is surely the one showing when it is replaced,
    // and nothing but the replacement can change the text within the 2 seconds allowed below.
    ASSERT_EQ(Request("PUT", messages, R"([{"text": "20 C", "id": "temp", "entry": "print", "pause": 60000},
                                          {"text": "LATER", "id": "later"}])").Status, 200);
    const auto showing = [&] { return Request("GET", Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("showing")].toString(); };
    ASSERT_TRUE(WaitFor([&] { return showing() == QLatin1String("20 C"); }));

    // The body carries no id: the one in the path stays with the message.
    const TReply replaced = Request("PUT", Url(QStringLiteral("/api/zones/top/messages/temp")),
                                    R"({"text": "21 C", "entry": "print", "pause": 60000})");
    ASSERT_EQ(replaced.Status, 200) << replaced.Body.toStdString();
    EXPECT_EQ(replaced.Json()[QStringLiteral("id")].toString(), QStringLiteral("temp"));
    EXPECT_TRUE(WaitFor([&] { return showing() == QLatin1String("21 C"); }, 2000));
    // The list's own address answers with a bare array, while the zone's address wraps it under
    // "messages". The order must be as before, with the replaced message still first.
    const QJsonArray list = Request("GET", messages).Json().toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0][QStringLiteral("id")].toString(), QStringLiteral("temp"));
    EXPECT_EQ(list[0][QStringLiteral("text")].toString(), QStringLiteral("21 C"));
    EXPECT_EQ(list[1][QStringLiteral("id")].toString(), QStringLiteral("later"));

    // An unknown message or zone in the path is 404, while a body at odds with the path or of the
    // wrong type is 400. The field named tells the two 404 cases apart.
    const struct
    {
        const char* Path;
        QByteArray Body;
        int Status;
        const char* Field;
    } refused[] = {
        { "/api/zones/top/messages/nothing", R"({"text": "A"})", 404, "id" },
        { "/api/zones/top/messages/temp", R"({"text": "A", "id": "other"})", 400, "id" },
        { "/api/zones/top/messages/temp", R"({"text": 3})", 400, "text" },
        { "/api/zones/side/messages/temp", R"({"text": "A"})", 404, "zone" },
    };
    for (const auto& c : refused) {
        const TReply reply = Request("PUT", Url(QLatin1String(c.Path)), c.Body);
        EXPECT_EQ(reply.Status, c.Status) << c.Path << ' ' << c.Body.toStdString();
        EXPECT_EQ(reply.Json()[QStringLiteral("field")].toString().toStdString(), c.Field) << c.Path;
    }
    // A method the address does not take is told which ones it does. PATCH carries a valid body
    // here, so it is the method alone that is refused.
    EXPECT_EQ(Request("PATCH", Url(QStringLiteral("/api/zones/top/messages/temp")), R"({"text": "A"})").Header("Allow"), "PUT, DELETE");
    // After the four refusals and the PATCH the message still shows the text of the one accepted
    // PUT.
    EXPECT_EQ(showing(), QStringLiteral("21 C"));
}

TEST_F(BoardHttp, EveryErrorCode)
{
    // An absolute path to a GIF that does exist, so the refusal has to come from the form of the
    // name and not from a missing file.
    const QByteArray outsideGif = QDir(FDir.path()).filePath(QStringLiteral("outside.gif")).toUtf8();
    // An empty Field means that the answer names none, as a missing key also reads as an empty
    // string. In a list the field includes the place: in [{"text": "A"}, {"text": 3}] the fault is
    // at "[1].text".
    const struct
    {
        const char* Method;
        const char* Path;
        QByteArray Body;
        int Status;
        const char* Field;
    } cases[] = {
        { "POST", "/api/zones/top/messages", "{\"text\": ", 400, "" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "entry": "fade"})", 400, "entry" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "colour": 2})", 400, "colour" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "font": "../../etc/passwd"})", 400, "font" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "icon": "/etc/passwd"})", 400, "icon" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "icon": "../outside.png"})", 400, "icon" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "animation": "../outside.gif"})", 400, "animation" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "animation": ")" + outsideGif + R"("})", 400, "animation" },
        { "POST", "/api/zones/top/messages", R"({"text": "A", "animation": "pictures/../rain.gif"})", 400, "animation" },
        { "PUT", "/api/zones/top/messages", R"([{"text": "A"}, {"text": 3}])", 400, "[1].text" },
        { "PUT", "/api/look", R"({"brightness": 101})", 400, "brightness" },
        { "POST", "/api/notify", R"({"text": "A", "zone": "side"})", 404, "zone" },
        { "POST", "/api/zones/side/messages", R"({"text": "A"})", 404, "zone" },
        { "GET", "/api/zones/2", "", 404, "zone" },
        { "DELETE", "/api/zones/top/messages/nothing", "", 404, "id" },
        { "GET", "/api/nothing", "", 404, "" },
        { "GET", "/elsewhere", "", 404, "" },
        { "GET", "/api/live", "", 400, "" },
        { "DELETE", "/api/board", "", 405, "" },
    };
    // All cases go to the same board, one after the other, and each answer must also carry an
    // error text, whatever its status.
    for (const auto& c : cases) {
        const TReply reply = Request(c.Method, Url(QLatin1String(c.Path)), c.Body);
        EXPECT_EQ(reply.Status, c.Status) << c.Method << ' ' << c.Path << ' ' << c.Body.toStdString();
        EXPECT_EQ(reply.Json()[QStringLiteral("field")].toString().toStdString(), c.Field) << c.Path << ' ' << c.Body.toStdString();
        EXPECT_FALSE(reply.Json()[QStringLiteral("error")].toString().isEmpty()) << c.Path;
    }
    // The effects allowed are listed.
    const TReply effect = Request("POST", Url(QStringLiteral("/api/zones/top/messages")), R"({"text": "A", "exit": "x"})");
    EXPECT_TRUE(effect.Json()[QStringLiteral("error")].toString().contains(QLatin1String("scroll-left, scroll-right")));
    // None of it changed anything.
    EXPECT_TRUE(Request("GET", Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("messages")].toArray().isEmpty());
    // The folder's own picture is taken: the names above were refused for their paths.
    EXPECT_EQ(Request("POST", Url(QStringLiteral("/api/zones/bottom/messages")), R"({"text": "A", "animation": "rain.gif"})").Status, 201);
    // The refused brightness of 101 must not have left a key behind, and the board file gave none
    // either.
    EXPECT_FALSE(Request("GET", Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("look")].toObject().contains(QStringLiteral("brightness")));
}

// The answers on the wire, one after the other: each status and body.
QList<QPair<int, QByteArray>> Answers(QByteArray bytes)
{
    // Each turn takes one whole answer off the front. At the first incomplete one the loop stops
    // and returns what it has, so callers can gather more bytes and call again from the start.
    QList<QPair<int, QByteArray>> answers;
    for (;;) {
        const qsizetype head = bytes.indexOf("\r\n\r\n");
        if (head < 0 || !bytes.startsWith("HTTP/1."))
            return answers;
        const QByteArray lower = bytes.left(head).toLower();
        // The head is in lower case so that the field is found however it is written, and the 15
        // characters skipped are those of "content-length:". Without the field, as a 204 may come,
        // the body counts as empty.
        const qsizetype at = lower.indexOf("content-length:");
        const qint64 length = at < 0 ? 0 : lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        // The 4 is the blank line "\r\n\r\n" that ends the head. For a body of 20 bytes the answer
        // is whole once head + 24 bytes have arrived.
        if (bytes.size() < head + 4 + length)
            return answers;
        // "HTTP/1.1 " is nine characters long, so the three from position 9 are the status.
        answers.append({ bytes.mid(9, 3).toInt(), bytes.mid(head + 4, length) });
        bytes.remove(0, head + 4 + length);
    }
}

TEST_F(BoardHttp, TheFrontAnswersFromTheHeadBeforeAnyBody)
{
    // 413 with no byte of the body sent: the answer comes from the
    // announced length alone.
    QByteArray answer = Raw(Url(QString()), "POST /api/zones/top/messages HTTP/1.1\r\n" + HostLine(Url(QString())) + "Content-Type: application/json\r\n"
                                            "Content-Type: application/json\r\nContent-Length: 70000\r\n\r\n");
    // The 70000 bytes announced are over the 65536 allowed. A server that waited for the body
    // first would not answer here, as none is sent.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
    // The same on the second request of a kept-alive connection, after a
    // first one with a body that was answered.
    {
        // Both requests have to travel over one connection, so the socket is driven by hand.
        QTcpSocket socket;
        socket.connectToHost(Url(QString()).host(), quint16(Url(QString()).port()));
        ASSERT_TRUE(socket.waitForConnected(3000));
        const QByteArray first = R"({"text": "KEPT"})";
        socket.write("POST /api/zones/top/messages HTTP/1.1\r\n" + HostLine(Url(QString())) + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(first.size())
                     + "\r\n\r\n" + first);
        QByteArray answers;
        // The blank line followed by a brace marks the start of the first answer's JSON body; only
        // then is the second request written.
        ASSERT_TRUE(WaitFor([&] { return (answers += socket.readAll()).contains("\r\n\r\n{"); }));
        EXPECT_TRUE(answers.startsWith("HTTP/1.1 201")) << answers.toStdString();
        socket.write("POST /api/zones/top/messages HTTP/1.1\r\n" + HostLine(Url(QString())) + "Content-Type: application/json\r\nContent-Length: 1000000\r\n\r\n");
        // The bytes of both answers gather in one array, so the 413 is looked for anywhere in it
        // and not at its start.
        EXPECT_TRUE(WaitFor([&] { return (answers += socket.readAll()).contains("HTTP/1.1 413"); })) << answers.toStdString();
    }
    // A head over 16 KiB, whether it never ends or comes whole in one write.
    answer = Raw(Url(QString()), "GET /api/board HTTP/1.1\r\n" + HostLine(Url(QString())) + "X-Long: " + QByteArray(17 * 1024, 'a'));
    // This head has no end, so the refusal must come once the limit is passed and not when the
    // head is complete.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 431")) << answer.left(200).toStdString();
    answer = Raw(Url(QString()), "GET /api/board HTTP/1.1\r\n" + HostLine(Url(QString())) + "X-Long: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n");
    // Here the head is complete, but at 100 KiB far over the limit: finding its end must not let
    // it through.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 431")) << answer.left(200).toStdString();
    // A chunked body is read, and bounded as one with a length.
    const auto chunked = [this](const QByteArray& body) {
        // The body goes out as a single chunk: its size in hexadecimal, the bytes, then the chunk
        // of size 0 that ends it. The 19 bytes of {"text": "CHUNKED"} are announced as 13.
        return "POST /api/zones/top/messages HTTP/1.1\r\n" + HostLine(Url(QString())) + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
            + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    };
    answer = Raw(Url(QString()), chunked(R"({"text": "CHUNKED"})"));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 201")) << answer.toStdString();
    // One byte over 64 KiB. A chunked head announces no total, so the limit has to be applied to
    // the sizes of the chunks or the bytes read.
    answer = Raw(Url(QString()), chunked(QByteArray(64 * 1024 + 1, ' ')));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(200).toStdString();
    // A body of exactly 64 KiB is read (and refused by the reader, not the front).
    const TReply full = Request("POST", Url(QStringLiteral("/api/zones/top/messages")), QByteArray(64 * 1024, ' '));
    // 65536 spaces are within the front's limit but are not JSON. The 400 in place of a 413 shows
    // that the body got as far as the reader, which makes the limit inclusive.
    EXPECT_EQ(full.Status, 400);
    // The board still answers, with the messages that were accepted.
    EXPECT_EQ(Request("GET", Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("messages")].toArray().size(), 2);
}

// A head that two readers could take apart differently is refused 400 and
// its connection closed: the request behind it, which would be smuggled
// past a reader that saw the first one otherwise, is never answered.
TEST_F(BoardHttp, AmbiguousHeadsAreRefusedAndTheirConnectionClosed)
{
    // The head is left open, without a length or the closing blank line, so that each case can
    // finish it in its own way.
    const QByteArray post = "POST /api/zones/top/messages HTTP/1.1\r\n" + HostLine(Url(QString())) + "Content-Type: application/json\r\n";
    const QByteArray body = R"({"text": "SMUGGLED"})";
    const QByteArray length = QByteArray::number(body.size());
    // The same body as a single chunk: its 20 bytes are announced as 14 in hexadecimal, and the
    // chunk of size 0 ends it.
    const QByteArray chunk = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    // The handshake fields are complete, so the upgrade on /api/board is refused for where it is
    // asked, not for a field it lacks.
    const QByteArray handshake = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    // The cases fall into groups: lengths written oddly or more than once, a length together with
    // chunking, transfer codings other than plain chunked, folded fields, bare line feeds, and
    // upgrades that are incomplete, at the wrong address or to another protocol. Two equal lengths
    // are refused as well as two different ones.
    const struct
    {
        const char* Name;
        QByteArray Request;
    } cases[] = {
        { "space before the colon", post + "Content-Length : " + length + "\r\n\r\n" + body },
        { "two equal lengths", post + "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n" + body },
        { "a list of lengths", post + "Content-Length: " + length + ", " + length + "\r\n\r\n" + body },
        { "two different lengths", post + "Content-Length: " + length + "\r\nContent-Length: 0\r\n\r\n" + body },
        { "length and chunking", post + "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk },
        { "chunking and length", post + "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n\r\n" + chunk },
        { "a coding before chunked", post + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunk },
        { "a coding without chunked", post + "Transfer-Encoding: gzip\r\n\r\n" + body },
        { "a folded field", post + "X-Folded: a\r\n b\r\nContent-Length: " + length + "\r\n\r\n" + body },
        { "a folded length", post + "Content-Length:\r\n " + length + "\r\n\r\n" + body },
        { "bare line feeds", "POST /api/zones/top/messages HTTP/1.1\nHost: x\nContent-Length: " + length + "\n\n" + body },
        { "an upgrade without Connection: upgrade", "POST /api/live HTTP/1.1\r\n" + HostLine(Url(QString())) + "Content-Type: application/json\r\nUpgrade: websocket\r\nContent-Length: "
              + length + "\r\n\r\n" + body },
        { "an upgrade elsewhere", "GET /api/board HTTP/1.1\r\n" + HostLine(Url(QString())) + "Upgrade: websocket\r\nConnection: Upgrade\r\n" + handshake + "\r\n" },
        { "an upgrade to another protocol", "GET /api/live HTTP/1.1\r\n" + HostLine(Url(QString())) + "Upgrade: h2c\r\nConnection: Upgrade\r\n\r\n" },
    };
    // A plain valid request, sent in the same write as the refused one. An answer to it would mean
    // that the board read on after the refusal.
    const QByteArray behind = "GET /api/board HTTP/1.1\r\n" + HostLine(Url(QString())) + "\r\n";
    // All that comes back until the board closes the connection.
    const auto untilClosed = [&](const QByteArray& bytes) {
        // If the connection fails the result is empty, which gives no answers and so fails the
        // count in the loop below.
        QTcpSocket socket;
        socket.connectToHost(Url(QString()).host(), quint16(Url(QString()).port()));
        if (!socket.waitForConnected(3000))
            return QByteArray();
        socket.write(bytes);
        QByteArray answer;
        // The comma expression reads first and looks at the state after, so bytes are collected on
        // each poll until the board hangs up or 4 seconds are over.
        WaitFor([&] { return (answer += socket.readAll(), socket.state() != QAbstractSocket::ConnectedState); }, 4000);
        // The last read picks up what arrived together with the close.
        return answer + socket.readAll();
    };
    for (const auto& c : cases) {
        const QList<QPair<int, QByteArray>> answers = Answers(untilClosed(c.Request + behind));
        // No answer would mean a close without a reply, and two that the request behind was
        // served. The assertion also guards the indexing below.
        ASSERT_EQ(answers.size(), 1) << c.Name;
        EXPECT_EQ(answers[0].first, 400) << c.Name;
        EXPECT_FALSE(QJsonDocument::fromJson(answers[0].second)[QStringLiteral("error")].toString().isEmpty()) << c.Name;
    }
    // A case could be answered 400 and still have had its body stored; the playlist shows that
    // none was.
    EXPECT_FALSE(Request("GET", Url(QStringLiteral("/api/zones/top"))).Body.contains("SMUGGLED"));
}

// Requests sent one behind the other on one connection, without waiting:
// each answered in its turn, and each seeing what the ones before it
// changed, although a change is answered only once it is on disk.
TEST_F(BoardHttp, PipelinedRequestsAreAnsweredInTheirOrder)
{
    QTcpSocket socket;
    socket.connectToHost(Url(QString()).host(), quint16(Url(QString()).port()));
    ASSERT_TRUE(socket.waitForConnected(3000));
    const auto post = [this](const QByteArray& path, const QByteArray& body) {
        return "POST " + path + " HTTP/1.1\r\n" + HostLine(Url(QString())) + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    // All six go out in a single write, before any answer is read. The third repeats the id of the
    // first, so its 400 depends on the first change having been made by then.
    socket.write(post("/api/zones/top/messages", R"({"text": "FIRST", "id": "first"})")
                 + "GET /api/zones/top/messages HTTP/1.1\r\n" + HostLine(Url(QString())) + "\r\n"
                 + post("/api/zones/top/messages", R"({"text": "AGAIN", "id": "first"})")
                 + "DELETE /api/zones/top/messages/first HTTP/1.1\r\n" + HostLine(Url(QString())) + "\r\n"
                 + "GET /api/zones/top/messages HTTP/1.1\r\n" + HostLine(Url(QString())) + "\r\n"
                 + "GET /api/nowhere HTTP/1.1\r\n" + HostLine(Url(QString())) + "\r\n");
    QByteArray bytes;
    // Answers works on a copy, so the bytes gathered so far are parsed anew on each poll until six
    // complete answers are there.
    ASSERT_TRUE(WaitFor([&] { return Answers(bytes += socket.readAll()).size() >= 6; })) << bytes.toStdString();
    const QList<QPair<int, QByteArray>> answers = Answers(bytes);
    const QList<int> statuses { answers[0].first, answers[1].first, answers[2].first, answers[3].first, answers[4].first, answers[5].first };
    // In order: added, listed, refused for the id already taken, deleted, listed again, and an
    // unknown address. A swap of two answers would show in this list.
    EXPECT_EQ(statuses, (QList<int> { 201, 200, 400, 204, 200, 404 })) << bytes.toStdString();
    // The first GET stands behind the POST and must have the message; the second stands behind the
    // DELETE and must not.
    EXPECT_TRUE(answers[1].second.contains("FIRST")) << answers[1].second.toStdString();
    EXPECT_FALSE(answers[4].second.contains("FIRST")) << answers[4].second.toStdString();
}

TEST_F(BoardHttp, TheScreenShowsWhatWasPosted)
{
    // The pixels are compared with one exact colour, so the picture is asked for with look=flat.
    // The size and the count come from the same picture.
    const auto greenSpots = [&] {
        const TReply png = Request("GET", Url(QStringLiteral("/api/screen.png?look=flat")));
        const QImage image = QImage::fromData(png.Body, "PNG");
        int green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                green += image.pixel(x, y) == qRgb(0, 255, 0);
        }
        return std::make_pair(image.size(), green);
    };
    const auto [size, before] = greenSpots();
    // 40 x 16 spots of 3 pixels, with the grid's lines between them.
    EXPECT_GE(size.width(), 120);
    // 16 rows of 3 pixels are 48, as 40 columns are 120 for the width. The grid's lines add to
    // both, so these are lower bounds.
    EXPECT_GE(size.height(), 48);
    EXPECT_EQ(before, 0);
    // The message has value 2, which the board file makes green. In the default value it would be
    // red and the count would stay at zero.
    ASSERT_EQ(Request("POST", Url(QStringLiteral("/api/zones/bottom/messages")),
                      R"({"text": "HI", "value": 2, "entry": "print", "pause": 60000})").Status, 201);
    // The picture is polled because the 201 only says that the message was accepted, not that it
    // is already on the screen.
    EXPECT_TRUE(WaitFor([&] { return greenSpots().second > 0; }));
    EXPECT_TRUE(WaitFor([&] {
        return Request("GET", Url(QStringLiteral("/api/zones/bottom"))).Json()[QStringLiteral("showing")].toString()
            == QLatin1String("HI");
    }));
}

// A line of two spans and an icon from the board's picture folder, on
// the screen: the icon (blue, value 3) at the zone's start, then the
// first span in the message's value (red) and the second in its own
// (green), each colour in columns of its own.
TEST(BoardPictures, SpansAndAnIconShowInTheirValuesColours)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pictures")));
    // The icon is as tall as the zone, 8 rows, and of the very blue that value 3 has in the board
    // file below, so it can be looked for by that exact colour.
    QImage icon(3, 8, QImage::Format_RGB32);
    icon.fill(QColor(0, 0, 255));
    ASSERT_TRUE(icon.save(QDir(dir.path()).filePath(QStringLiteral("pictures/bus.png"))));
    const QString file = WriteFile(dir, QStringLiteral("board.json"), R"({
        "width": 40, "height": 8, "spot": {"width": 3, "height": 3},
        "look": {"spot": "#ff0000", "values": {"2": "#00ff00", "3": "#0000ff"}},
        "folders": {"pictures": "pictures"}, "zones": [{"name": "main"}]
    })");
    // This board needs value 3 and a single zone, so it is started here with its own file instead
    // of through the fixture.
    TBoardProcess board(Arguments(dir, { QStringLiteral("--board"), file }));
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    ASSERT_EQ(Request("POST", board.Url(QStringLiteral("/api/zones/main/messages")),
                      R"({"text": [{"text": "HH"}, {"text": "HH", "value": 2}], "icon": "bus.png",
                          "entry": "print", "pause": 60000})").Status, 201);
    // The first and last pixel column of each colour.
    QMap<QRgb, std::pair<int, int>> columns;
    // The order is that expected on the screen from left to right, and the comparison at the end
    // of the test relies on it.
    const QList<QRgb> colours { qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0) };
    const bool shown = WaitFor([&] {
        const QImage image = QImage::fromData(Request("GET", board.Url(QStringLiteral("/api/screen.png?look=flat"))).Body, "PNG");
        // Each poll starts from nothing, so the columns compared at the end come from one picture
        // and not from a mix of several.
        columns.clear();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The alpha byte is set to full, as qRgb does, so that equal colours compare
                // equal.
                const QRgb pixel = image.pixel(x, y) | 0xff000000;
                if (!colours.contains(pixel))
                    continue;
                // The first pixel of a colour opens its range at a single column, and later ones
                // widen it. Red pixels at columns 20, 14 and 31 would give 14 to 31.
                auto it = columns.find(pixel);
                if (it == columns.end())
                    it = columns.insert(pixel, { x, x });
                it->first = std::min(it->first, x);
                it->second = std::max(it->second, x);
            }
        }
        // All three colours must be in the same picture before the wait ends.
        return columns.size() == colours.size();
    });
    ASSERT_TRUE(shown) << columns.size() << " of the three colours shown";
    // The last column of a colour must lie left of the first column of the next one, so the ranges
    // neither touch nor overlap.
    for (qsizetype i = 1; i < colours.size(); ++i)
        EXPECT_LT(columns[colours[i - 1]].second, columns[colours[i]].first) << "colour " << i;
}

// A clock field is kept as written and shown as the clock reads.
TEST_F(BoardHttp, ClockFieldsShowTheTimeAndAreKeptAsWritten)
{
    // The quoted T in the time format stands for itself, so the text shown is Y, the four-digit
    // year, a space and T. It changes only with the year, and the test does not depend on the
    // minute it runs in.
    const QByteArray text = "Y{date:yyyy} {time:'T'}";
    ASSERT_EQ(Request("POST", Url(QStringLiteral("/api/zones/top/messages")),
                      R"({"text": ")" + text + R"(", "entry": "print", "pause": 60000})").Status, 201);
    // The list must give back the braces as they were sent; only "showing" has the fields filled
    // in.
    const QJsonObject zone = Request("GET", Url(QStringLiteral("/api/zones/top"))).Json().toObject();
    EXPECT_EQ(zone[QStringLiteral("messages")][0][QStringLiteral("text")].toString().toUtf8(), text);
    const auto shown = [&] {
        return Request("GET", Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("showing")].toString();
    };
    // The year is read once before the wait, and the following year is accepted too, in case it
    // turns while the test runs.
    const int year = QDate::currentDate().year();
    EXPECT_TRUE(WaitFor([&] {
        return shown() == QStringLiteral("Y%1 T").arg(year) || shown() == QStringLiteral("Y%1 T").arg(year + 1);
    })) << shown().toStdString();
}

TEST_F(BoardHttp, LiveEventsOverAWebSocket)
{
    // The handler writes to events, which is filled while the event loop runs. The list therefore
    // grows between two polls and not in the middle of a condition.
    QWebSocket socket;
    QList<QJsonObject> events;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        events.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    // The board's address and port stay the same; only the scheme is changed for the WebSocket.
    QUrl live = Url(QStringLiteral("/api/live"));
    live.setScheme(QStringLiteral("ws"));
    socket.open(live);
    // The hello shows that the connection is up. A change made before it could go untold and the
    // waits below would then fail.
    ASSERT_TRUE(WaitFor([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events[0][QStringLiteral("event")].toString(), QStringLiteral("hello"));
    // An empty id matches an event of that name whatever its id, which suits the kinds asked for
    // here by name alone.
    const auto has = [&](const char* event, const QString& id) {
        return std::any_of(events.begin(), events.end(), [&](const QJsonObject& e) {
            return e[QStringLiteral("event")].toString() == QLatin1String(event)
                && (id.isEmpty() || e[QStringLiteral("id")].toString() == id);
        });
    };
    // With print at both ends and a pause of 100 ms the showing is over quickly, so its "done" can
    // be waited for as well as its "shown".
    const TReply added = Request("POST", Url(QStringLiteral("/api/zones/top/messages")),
                                 R"({"text": "LIVE", "entry": "print", "exit": "print", "pause": 100})");
    const QString id = added.Json()[QStringLiteral("id")].toString();
    EXPECT_TRUE(WaitFor([&] { return has("playlist", QString()); }));
    EXPECT_TRUE(WaitFor([&] { return has("shown", id); }));
    EXPECT_TRUE(WaitFor([&] { return has("done", id); }));
    Request("PUT", Url(QStringLiteral("/api/look")), R"({"glow": true})");
    EXPECT_TRUE(WaitFor([&] { return has("look", QString()); }));
    Request("POST", Url(QStringLiteral("/api/notify")), R"({"text": "NOW", "entry": "print", "exit": "print", "pause": 100})");
    EXPECT_TRUE(WaitFor([&] { return has("notify", QString()); }));
    // The notification's own showing is told as "shown" too. The notify flag and the text set it
    // apart from the showings of LIVE in the playlist.
    EXPECT_TRUE(WaitFor([&] {
        return std::any_of(events.begin(), events.end(), [](const QJsonObject& e) {
            return e[QStringLiteral("event")].toString() == QLatin1String("shown") && e[QStringLiteral("notify")].toBool()
                && e[QStringLiteral("text")].toString() == QLatin1String("NOW");
        });
    }));
    // After the interruption the playlist goes on from the message it cut.
    EXPECT_TRUE(WaitFor([&] {
        return Request("GET", Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("showing")].toString() == QLatin1String("LIVE");
    }));
}

// Notifications are bounded: how many wait (429 past them), how long one
// stands in all (24 h); DELETE ends the one showing and those waiting.
TEST(BoardNotify, BoundedAndCleared)
{
    // The writes follow each other as fast as they are answered, more than a hundred of them. The
    // limit is switched off with 0 so that a 429 can only come from the full queue.
    QTemporaryDir dir;
    TBoardProcess board(Arguments(dir, { QStringLiteral("--max-writes-per-second"), QStringLiteral("0") }));
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    const QUrl notify = board.Url(QStringLiteral("/api/notify"));
    const auto showing = [&] { return Request("GET", board.Url(QStringLiteral("/api/zones/0"))).Json()[QStringLiteral("showing")].toString(); };
    // The playlist's message stands for a minute, which gives a known text to return to once the
    // notifications are cleared.
    ASSERT_EQ(Request("PUT", board.Url(QStringLiteral("/api/zones/0/messages")), R"([{"text": "PLAYLIST", "entry": "print", "pause": 60000}])").Status, 200);
    ASSERT_TRUE(WaitFor([&] { return showing() == QLatin1String("PLAYLIST"); }));

    // 10000 showings of 3600000 ms, an hour each, are 10000 hours. The refusal names "repeat".
    const TReply endless = Request("POST", notify, R"({"text": "LONG", "repeat": 10000, "pause": 3600000})");
    EXPECT_EQ(endless.Status, 400);
    EXPECT_EQ(endless.Json()[QStringLiteral("field")].toString(), QStringLiteral("repeat"));
    EXPECT_TRUE(endless.Json()[QStringLiteral("error")].toString().contains(QLatin1String("24 h")));
    // 24 pauses of an hour are exactly 24 hours and are accepted, so the bound includes its limit.
    // The message then stands long enough to block the queue for the rest of the test.
    EXPECT_EQ(Request("POST", notify, R"({"text": "DAY", "repeat": 24, "pause": 3600000, "entry": "print"})").Status, 202);
    // The queue is filled only once this one is on the screen, so that it counts as the one
    // showing and not as one of those waiting.
    ASSERT_TRUE(WaitFor([&] { return showing() == QLatin1String("DAY"); }));
    // The one showing and 99 waiting; the next is refused, and takes no memory.
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(Request("POST", notify, R"({"text": "WAITING", "pause": 60000})").Status, 202) << i;
    // One showing and 99 waiting make the 100 that the error text speaks of.
    const TReply full = Request("POST", notify, R"({"text": "ONE TOO MANY"})");
    EXPECT_EQ(full.Status, 429);
    EXPECT_TRUE(full.Json()[QStringLiteral("error")].toString().contains(QLatin1String("100 notifications")));

    // Each of the 99 waiting has a pause of a minute, so the playlist being back within 2 seconds
    // means that they were dropped along with the one showing.
    EXPECT_EQ(Request("DELETE", notify).Status, 204);
    EXPECT_TRUE(WaitFor([&] { return showing() == QLatin1String("PLAYLIST"); }, 2000));
    // The queue must take new ones again after it was cleared.
    EXPECT_EQ(Request("POST", notify, R"({"text": "AFTER", "entry": "print", "pause": 60000})").Status, 202);
    EXPECT_TRUE(WaitFor([&] { return showing() == QLatin1String("AFTER"); }));
    EXPECT_EQ(Request("PUT", notify, R"({"text": "A"})").Header("Allow"), "POST, DELETE");
}

// A lone message that loops is told as shown at each showing, as it is
// told done: who counts showings counts them all.
TEST_F(BoardHttp, EveryShowingIsTold)
{
    QWebSocket socket;
    QList<QJsonObject> events;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        events.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    QUrl live = Url(QStringLiteral("/api/live"));
    live.setScheme(QStringLiteral("ws"));
    socket.open(live);
    // The playlist is set only after the hello, so that the first showing is heard as well.
    ASSERT_TRUE(WaitFor([&] { return !events.isEmpty(); }));
    // A playlist of one message starts over by itself, here after little more than 100 ms each
    // time.
    ASSERT_EQ(Request("PUT", Url(QStringLiteral("/api/zones/top/messages")),
                      R"([{"text": "LONE", "id": "lone", "entry": "print", "exit": "print", "pause": 100}])").Status,
              200);
    // Both the name of the event and the id have to match, so showings of anything else are left
    // out of the count.
    const auto count = [&](const char* event) {
        return std::count_if(events.begin(), events.end(), [&](const QJsonObject& e) {
            return e[QStringLiteral("event")].toString() == QLatin1String(event) && e[QStringLiteral("id")].toString() == QLatin1String("lone");
        });
    };
    ASSERT_TRUE(WaitFor([&] { return count("done") >= 5; }, 10000));
    // The two counts are taken without running the event loop in between, so they describe the
    // same moment.
    const auto done = count("done");
    const auto shown = count("shown");
    // Between two showings the counts are equal, and while one stands it has been told as shown
    // but not yet as done. Five done thus go with five or six shown.
    EXPECT_TRUE(shown == done || shown == done + 1) << shown << " shown, " << done << " done";
}

// An interruption, of a zone or of the whole board, shows its `repeat`
// times, each told by a `done`, and then the zone takes again the message
// it cut, from its entry, not the one after it nor the playlist's first.
TEST_F(BoardHttp, ANotifyShowsItsRepeatsThenTheMessageItCut)
{
    // The message to be cut is the second of three and stands for a minute. Going on with the
    // first, with the next or with the cut one are thus three different outcomes.
    ASSERT_EQ(Request("PUT", Url(QStringLiteral("/api/zones/top/messages")),
                      R"([{"text": "BEFORE", "id": "before", "entry": "print", "pause": 100},
                          {"text": "CUT", "id": "cut", "entry": "print", "pause": 60000}, {"text": "NEXT", "id": "next", "entry": "print"}])")
                  .Status,
              200);
    QWebSocket socket;
    QList<QJsonObject> events;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        events.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    QUrl live = Url(QStringLiteral("/api/live"));
    live.setScheme(QStringLiteral("ws"));
    socket.open(live);
    // The search starts at a given index, so that showings from before an interruption are not
    // taken for the return after it. Without a match it gives -1.
    const auto shownFrom = [&](qsizetype from, const char* id) {
        for (qsizetype i = from; i < events.size(); ++i) {
            const QJsonObject& e = events.at(i);
            if (e[QStringLiteral("event")].toString() == QLatin1String("shown") && e[QStringLiteral("id")].toString() == QLatin1String(id))
                return i;
        }
        return qsizetype(-1);
    };
    // The interruption must fall on CUT, so the 100 ms of BEFORE have to be over first.
    ASSERT_TRUE(WaitFor([&] { return shownFrom(0, "cut") >= 0; }));

    // Zone is a piece of JSON put in front of the text, and empty for the whole board. ToldZone is
    // then null: the event must carry a zone of null, as a missing key would read as undefined and
    // not compare equal.
    const struct
    {
        QByteArray Zone;
        QJsonValue ToldZone;
        int Repeat;
    } cases[] = {
        { R"("zone": "top", )", QStringLiteral("top"), 2 },
        { "", QJsonValue(), 3 },
    };
    for (const auto& c : cases) {
        // Taken before the notification is sent, so that none of its events can fall in front of
        // the range examined.
        const qsizetype from = events.size();
        const QByteArray body = "{" + c.Zone + R"("text": "NOW", "repeat": )" + QByteArray::number(c.Repeat)
            + R"(, "entry": "print", "exit": "print", "pause": 100})";
        ASSERT_EQ(Request("POST", Url(QStringLiteral("/api/notify")), body).Status, 202);
        ASSERT_TRUE(WaitFor([&] { return shownFrom(from, "cut") >= 0; }, 10000)) << body.toStdString();
        // The events from here back to the starting index are those of the interruption, up to the
        // moment the cut message is shown again.
        const qsizetype back = shownFrom(from, "cut");
        int showings = 0;
        int toldShown = 0;
        for (qsizetype i = from; i < back; ++i) {
            const QJsonObject& e = events.at(i);
            // Adding the condition counts one for each event that meets it.
            toldShown += e[QStringLiteral("event")].toString() == QLatin1String("shown") && e[QStringLiteral("notify")].toBool();
            // Neither the message after the cut one nor the first of the playlist.
            EXPECT_FALSE(e[QStringLiteral("event")].toString() == QLatin1String("shown") && e.contains(QStringLiteral("id")))
                << body.toStdString() << ": " << QJsonDocument(e).toJson(QJsonDocument::Compact).toStdString();
            // For the whole board a repeat of 3 must give three of these events and not three for
            // each of its two zones.
            if (e[QStringLiteral("event")].toString() == QLatin1String("done") && e[QStringLiteral("notify")].toBool()) {
                ++showings;
                EXPECT_EQ(e[QStringLiteral("zone")], c.ToldZone) << body.toStdString();
            }
        }
        EXPECT_EQ(showings, c.Repeat) << body.toStdString();
        // Each showing is told as shown, though its text stays the same.
        EXPECT_EQ(toldShown, c.Repeat) << body.toStdString();
        EXPECT_TRUE(WaitFor([&] {
            return Request("GET", Url(QStringLiteral("/api/zones/top"))).Json()[QStringLiteral("showing")].toString() == QLatin1String("CUT");
        }));
    }
}

TEST(BoardAccess, TokenAndRateLimit)
{
    QTemporaryDir dir;
    // The file ends in a line feed while the requests below send the token without it, so the line
    // end must not count as part of the token.
    const QString token = WriteFile(dir, QStringLiteral("token"), "s3cret-token\n");
    TBoardProcess board(Arguments(dir, { QStringLiteral("--token-file"), token, QStringLiteral("--max-writes-per-second"),
                                         QStringLiteral("3") }));
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    const QUrl url = board.Url(QStringLiteral("/api/zones/main/messages"));
    const QByteArray message = R"({"text": "A"})";
    // Refused are no token at all, one of the right length that differs in its last letter, and
    // the right one without the Bearer scheme in front.
    EXPECT_EQ(Request("POST", url, message).Status, 401);
    EXPECT_EQ(Request("POST", url, message, { { "Authorization", "Bearer s3cret-tokem" } }).Status, 401);
    EXPECT_EQ(Request("POST", url, message, { { "Authorization", "s3cret-token" } }).Status, 401);
    // Reading needs no token.
    EXPECT_EQ(Request("GET", board.Url(QStringLiteral("/api/board"))).Status, 200);
    // Three writes a second from one address; the next second starts
    // afresh. A refused write counts as one.
    const auto write = [&](const QByteArray& token) {
        return Request("POST", url, message, { { "Authorization", "Bearer " + token } }).Status;
    };
    // Waits for the clock to enter a new second, so that four writes in a row start with a fresh
    // count and have nearly the whole second to themselves. At most a second is needed; 1200 ms
    // leaves some room.
    const auto nextSecond = [] {
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
        return WaitFor([&] { return QDateTime::currentMSecsSinceEpoch() / 1000 > second; }, 1200);
    };
    // The three refused writes above have already used up the allowance of their second, so a new
    // one is needed before counting.
    ASSERT_TRUE(nextSecond());
    // The elements of a braced list are evaluated from left to right, so the answers stand in the
    // order in which the writes were sent.
    EXPECT_EQ(QList<int>({ write("s3cret-token"), write("s3cret-token"), write("s3cret-token"), write("s3cret-token") }),
              QList<int>({ 201, 201, 201, 429 }));
    ASSERT_TRUE(nextSecond());
    // The wrong token is answered 401 and uses up one of the three, so just two more are accepted
    // before the 429.
    EXPECT_EQ(QList<int>({ write("wrong"), write("s3cret-token"), write("s3cret-token"), write("s3cret-token") }),
              QList<int>({ 401, 201, 201, 429 }));
}

TEST(BoardStart, RefusalsNameTheFileAndThePlace)
{
    QTemporaryDir dir;
    // The mistakes are a doubled comma on the second line, a zone of width 11 on a board of 10, a
    // zone name of digits alone, which would read like an index in the address, listening beyond
    // loopback with no token file, an address that is none, and a token file holding just a line
    // end.
    const struct
    {
        QStringList Arguments;
        const char* Says;
    } cases[] = {
        { { QStringLiteral("--board"), WriteFile(dir, QStringLiteral("syntax.json"), "{\n  \"width\": 10,,\n}") },
          "syntax.json: line 2, column" },
        { { QStringLiteral("--board"), WriteFile(dir, QStringLiteral("value.json"), R"({"width": 10, "zones": [{"name": "a", "width": 11}]})") },
          "value.json: zones[0].width: must be a whole number from 1 to 10" },
        { { QStringLiteral("--board"), WriteFile(dir, QStringLiteral("digits.json"), R"({"zones": [{"name": "7"}]})") },
          "zones[0].name" },
        { { QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0") }, "--token-file" },
        { { QStringLiteral("--listen"), QStringLiteral("nowhere") }, "--listen nowhere" },
        { { QStringLiteral("--token-file"), WriteFile(dir, QStringLiteral("empty"), "\n") }, "is empty" },
    };
    for (const auto& c : cases) {
        // A case's own options come last, so where it gives --listen again it is the second one
        // that counts.
        TBoardProcess board(QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                                          QDir(dir.path()).filePath(QStringLiteral("s.json")) }
                            + c.Arguments);
        EXPECT_FALSE(board.Started()) << c.Says;
        // The exit status is the same 2 for a bad file and for a bad option.
        EXPECT_EQ(board.WaitForExit(), 2) << c.Says;
        const QByteArray error = board.StandardError();
        EXPECT_TRUE(error.contains(c.Says)) << error.toStdString();
    }
}

// Without --state the state file is panneau-board/NAME.json under
// XDG_STATE_HOME, or under ~/.local/state when that is unset or relative,
// and a board started again without --state finds its messages there.
TEST(BoardStart, TheDefaultStateFileIsUnderXdgStateHome)
{
    QTemporaryDir dir;
    // Each board gets this folder as its HOME, so the test never touches the state of the user
    // running it.
    const QString home = QDir(dir.path()).filePath(QStringLiteral("home"));
    // The current folder belongs to the whole test program, so it is put back at the end for the
    // tests that follow.
    const QString previous = QDir::currentPath();
    // A relative XDG_STATE_HOME would be taken from here.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // An empty StateHome stands for an unset variable, and without --name the file is called
    // panneau.json. The relative value must be passed over in favour of the folder under HOME.
    const struct
    {
        QString StateHome;
        QStringList Name;
        QString File;
    } cases[] = {
        { QDir(dir.path()).filePath(QStringLiteral("xdg")), { QStringLiteral("--name"), QStringLiteral("lobby") },
          QDir(dir.path()).filePath(QStringLiteral("xdg/panneau-board/lobby.json")) },
        { QString(), {}, QDir(home).filePath(QStringLiteral(".local/state/panneau-board/panneau.json")) },
        { QStringLiteral("relative"), { QStringLiteral("--name"), QStringLiteral("hall") },
          QDir(home).filePath(QStringLiteral(".local/state/panneau-board/hall.json")) },
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // The copied environment may hold the variable from the user's own session, so for the
        // unset case it has to be taken out and not just left alone.
        if (c.StateHome.isEmpty())
            environment.remove(QStringLiteral("XDG_STATE_HOME"));
        else
            environment.insert(QStringLiteral("XDG_STATE_HOME"), c.StateHome);
        const QStringList arguments = QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0") } + c.Name;
        // The file's own name, such as lobby.json, serves as the message text, so a state read
        // from another case's file would not contain it.
        const QByteArray text = QFileInfo(c.File).fileName().toUtf8();
        {
            // The inner block ends the first board before the second starts on the same file. It
            // is ended with SIGKILL, so it has no chance to save anything on its way out.
            TBoardProcess board(arguments, environment);
            ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
            ASSERT_EQ(Request("POST", board.Url(QStringLiteral("/api/zones/main/messages")), R"({"text": ")" + text + R"("})").Status, 201);
            // The file is read right after the 201, without waiting: by then the change has to be
            // on disk.
            QFile file(c.File);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.File.toStdString();
            EXPECT_TRUE(file.readAll().contains(text)) << c.File.toStdString();
            ::kill(pid_t(board.Pid()), SIGKILL);
        }
        // The arguments and the environment are the same as before, so the second board must work
        // out the same path by itself.
        TBoardProcess again(arguments, environment);
        ASSERT_TRUE(again.Started()) << again.StandardError().toStdString();
        const QByteArray zone = Request("GET", again.Url(QStringLiteral("/api/zones/main"))).Body;
        EXPECT_TRUE(zone.contains(text)) << c.File.toStdString() << ": " << zone.toStdString();
    }
    QDir::setCurrent(previous);
}

// A schedule that covers the whole day: its brightness is in force, and a
// client's brightness is the one outside its periods.
TEST(BoardStart, TheBrightnessScheduleIsInForce)
{
    QTemporaryDir dir;
    // The two periods meet at noon and at midnight, where "00:00" as an end means the end of the
    // day. Both have 30, so the result is the same at whatever time the test runs.
    const QString file = WriteFile(dir, QStringLiteral("board.json"), R"({"schedule": [
        {"from": "00:00", "to": "12:00", "brightness": 30}, {"from": "12:00", "to": "00:00", "brightness": 30}]})");
    TBoardProcess board(Arguments(dir, { QStringLiteral("--board"), file }));
    ASSERT_TRUE(board.Started());
    EXPECT_EQ(Request("GET", board.Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("brightness")].toInt(), 30);
    // The change is accepted although it has no effect on the screen for now.
    ASSERT_EQ(Request("PUT", board.Url(QStringLiteral("/api/look")), R"({"brightness": 80})").Status, 200);
    // The outer brightness is the one in force, still 30 by the schedule. The one inside "look" is
    // what the client set, 80.
    const QJsonObject after = Request("GET", board.Url(QStringLiteral("/api/board"))).Json().toObject();
    EXPECT_EQ(after[QStringLiteral("brightness")].toInt(), 30);
    EXPECT_EQ(after[QStringLiteral("look")][QStringLiteral("brightness")].toInt(), 80);
}

// A change that cannot be kept on disk is answered 500 and not made: the
// state's folder is taken away under the running board and a plain file
// put in its place, so that not even root can write there.
TEST(BoardStart, AChangeThatCannotBeWrittenIsRefused)
{
    QTemporaryDir dir;
    // The test does not create this folder itself. The state file lies inside it, so replacing the
    // folder takes away the place to write to.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("state"));
    TBoardProcess board({ QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(folder).filePath(QStringLiteral("board.json")) });
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    // This message is on disk and in memory. It must outlive the loss of the folder, as the board
    // goes on running with what it holds.
    ASSERT_EQ(Request("POST", board.Url(QStringLiteral("/api/zones/main/messages")), R"({"text": "KEPT"})").Status, 201);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WriteFile(dir, QStringLiteral("state"), "not a folder");
    // The request itself is valid, so the 500 can only come from the failed write.
    const TReply refused = Request("POST", board.Url(QStringLiteral("/api/zones/main/messages")), R"({"text": "LOST"})");
    EXPECT_EQ(refused.Status, 500) << refused.Body.toStdString();
    EXPECT_FALSE(refused.Json()[QStringLiteral("error")].toString().isEmpty()) << refused.Body.toStdString();
    // The look is kept in the same state, so its change must fail the same way. The brightness is
    // read again at the end and must still be 100.
    EXPECT_EQ(Request("PUT", board.Url(QStringLiteral("/api/look")), R"({"brightness": 10})").Status, 500);
    QStringList texts;
    // This asks the running board, so a message that was refused but left in its memory would be
    // found here.
    for (const QJsonValue& m : Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("messages")].toArray())
        texts.append(m[QStringLiteral("text")].toString());
    EXPECT_TRUE(texts.contains(QStringLiteral("KEPT")));
    EXPECT_FALSE(texts.contains(QStringLiteral("LOST")));
    EXPECT_EQ(Request("GET", board.Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("brightness")].toInt(), 100);
}

// A board killed with SIGKILL right after a 201 (or in the middle of the
// next request) and started again shows every message it accepted.
TEST(BoardCrash, NothingAcceptedIsLost)
{
    // An unset variable, a zero or anything that is not a number reads as 0 and gives the 50
    // rounds.
    const int rounds = qEnvironmentVariableIntValue("BOARD_CRASH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BOARD_CRASH_ROUNDS") : 50;
    QTemporaryDir dir;
    // All rounds use the same folder, so the state grows from one to the next. The write limit is
    // off, as a 429 would break the demand for 201 below.
    const QStringList arguments = Arguments(dir, { QStringLiteral("--max-writes-per-second"), QStringLiteral("0") });
    QStringList accepted;
    // The fixed seed makes each run draw the same numbers of writes and the same delays before the
    // kill.
    QRandomGenerator random(29);
    for (int round = 0; round < rounds; ++round) {
        TBoardProcess board(arguments);
        ASSERT_TRUE(board.Started()) << "round " << round << ": " << board.StandardError().toStdString();
        // What is read here was loaded from the disk by a board that has taken no write yet, so it
        // shows what the kill in the previous round left.
        const QJsonArray shown = Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("messages")].toArray();
        QStringList ids;
        for (const QJsonValue& message : shown)
            ids.append(message[QStringLiteral("id")].toString());
        // The check is on all ids accepted since the first round, not just the last. Messages
        // beyond them are allowed, as a write cut off before its answer may have been kept or not.
        for (const QString& id : std::as_const(accepted))
            ASSERT_TRUE(ids.contains(id)) << "round " << round << ": " << id.toStdString() << " was lost";
        ASSERT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("state.json.broken*") }).isEmpty()) << "round " << round;
        // bounded(4) gives 0 to 3, so there are one to four writes in a round.
        const int writes = 1 + int(random.bounded(4));
        for (int i = 0; i < writes; ++i) {
            // The text names the round and the write, "R3 W1" for instance; an id is noted as
            // accepted only after its 201.
            const TReply reply = Request("POST", board.Url(QStringLiteral("/api/zones/main/messages")),
                                         QStringLiteral(R"({"text": "R%1 W%2"})").arg(round).arg(i).toUtf8());
            ASSERT_EQ(reply.Status, 201);
            accepted.append(reply.Json()[QStringLiteral("id")].toString());
        }
        // A last write that the kill may cut at any point.
        QNetworkAccessManager manager;
        // This request is sent by hand because it must still be under way when the board is
        // killed, so nothing here may wait for its answer.
        QNetworkRequest request(board.Url(QStringLiteral("/api/zones/main/messages")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* last = manager.post(request, QByteArray(R"({"text": "CUT"})"));
        QEventLoop wait;
        // The event loop runs for 0 to 14 ms, which is also when the request goes out. The kill
        // can thus fall before it is sent, while it is handled or after it is answered.
        QTimer::singleShot(int(random.bounded(15)), &wait, &QEventLoop::quit);
        wait.exec();
        ::kill(pid_t(board.Pid()), SIGKILL);
        board.Kill();
        // Only if the 201 arrived in time does this message join those that must be there in the
        // next round.
        if (last->isFinished() && last->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201)
            accepted.append(QJsonDocument::fromJson(last->readAll()).object()[QStringLiteral("id")].toString());
        // The reply is deleted here while the manager that made it still exists.
        delete last;
    }
}

// 20 clients, each on a connection of its own, write at once while 5
// watchers follow the live events: every accepted write is in the state,
// every watcher is told of each, and a second round grows the board's
// memory by no more than a little.
TEST(BoardLoad, TwentyWritersAndFiveWatchers)
{
    // This is the number of requests for each client, its one GET included. Unset, zero or
    // unreadable gives 200.
    const int writes = qEnvironmentVariableIntValue("BOARD_LOAD_WRITES") > 0 ? qEnvironmentVariableIntValue("BOARD_LOAD_WRITES") : 200;
    constexpr int Clients = 20;
    constexpr int Watchers = 5;
    QTemporaryDir dir;
    // All clients write from the same address, so the limit per address has to be off.
    TBoardProcess board(Arguments(dir, { QStringLiteral("--max-writes-per-second"), QStringLiteral("0") }));
    ASSERT_TRUE(board.Started());

    std::vector<std::unique_ptr<QWebSocket>> watchers;
    // The vector has its full size from the start and each handler keeps its own index, so no
    // place moves while events arrive. At the default of 200 each entry has to reach 20 x 39 + 20
    // x 199 = 4760.
    std::vector<int> told(Watchers, 0);
    for (int w = 0; w < Watchers; ++w) {
        watchers.push_back(std::make_unique<QWebSocket>());
        QObject::connect(watchers.back().get(), &QWebSocket::textMessageReceived, [&told, w](const QString& text) {
            // Only texts with the quoted word "playlist" are counted, so a hello or a showing does
            // not add to the number.
            told[std::size_t(w)] += text.contains(QLatin1String("\"playlist\""));
        });
        QUrl live = board.Url(QStringLiteral("/api/live"));
        live.setScheme(QStringLiteral("ws"));
        watchers.back()->open(live);
    }
    // Writing starts only when all watchers are connected, as a late one would miss changes and
    // never reach the full count.
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(watchers.begin(), watchers.end(), [](const auto& w) { return w->state() == QAbstractSocket::ConnectedState; });
    }));

    // Each client adds its messages and takes away the one it added two
    // writes before, so that its last message and the one before stay.
    const auto round = [&](int count, const QString& tag) {
        // Each client has a manager of its own, because requests sent through a single one would
        // share its connections.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        int accepted = 0, finished = 0, failed = 0;
        // A std::function can call itself from the handler of a finished reply. A client sends its
        // next request only then, so it has one under way at a time, and the board at most 20.
        std::function<void(int, int)> next = [&](int client, int j) {
            if (j >= count) {
                ++finished;
                return;
            }
            // Even steps add and odd ones take away. For one client step 0 adds 0, step 1 reads
            // the board, step 2 adds 1, step 3 takes away 0 (3 / 2 - 1), step 4 adds 2, step 5
            // takes away 1. The playlist thus stays short however long the round is.
            const QString id = QStringLiteral("%1-c%2-%3").arg(tag).arg(client).arg(j / 2);
            QNetworkRequest request(board.Url(j % 2 == 0 ? QStringLiteral("/api/zones/main/messages")
                                                         : QStringLiteral("/api/zones/main/messages/%1-c%2-%3").arg(tag).arg(client).arg(j / 2 - 1)));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            QNetworkAccessManager& manager = *managers[std::size_t(client)];
            // Step 1 has no earlier message to take away, as 1 / 2 - 1 is -1, so it is a GET
            // instead.
            QNetworkReply* reply = j % 2 == 0
                ? manager.post(request, QStringLiteral(R"({"text": "%1", "id": "%1"})").arg(id).toUtf8())
                : (j == 1 ? manager.get(QNetworkRequest(board.Url(QStringLiteral("/api/board")))) : manager.deleteResource(request));
            QObject::connect(reply, &QNetworkReply::finished, [&, reply, client, j] {
                // 201 and 204 are accepted changes and 200 is the GET, which counts as neither.
                // All else is a failure, also the 0 that stands for no answer at all.
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status == 201 || status == 204)
                    ++accepted;
                else if (status != 200)
                    ++failed;
                // The reply is still sending its signal at this point, so it may only be deleted
                // once control is back in the event loop.
                reply->deleteLater();
                // The chain goes on after a failure too, so each client gets to its end and the
                // failures show in their count.
                next(client, j + 1);
            });
        };
        for (int client = 0; client < Clients; ++client) {
            // The manager must be in the list before the first step, which looks it up by the
            // client's number. Later growth of the list moves just the pointers, not the managers.
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            next(client, 0);
        }
        // The handlers hold references to the locals of this function, so it must not return
        // before all clients have finished. Hence the long limit of 240 seconds.
        EXPECT_TRUE(WaitFor([&] { return finished == Clients; }, 240000));
        EXPECT_EQ(failed, 0);
        return accepted;
    };
    // The first round, of at most 40 steps a client, brings the board's memory to its working
    // size, so that the difference measured afterwards is growth and not start-up.
    const int warm = round(std::min(writes, 40), QStringLiteral("warm"));
    const qint64 before = ResidentKiB(board.Pid());
    // With the tag "load" the ids differ from those of the first round, whose last messages are
    // still in the playlist. Each client has one GET among its steps, so 200 steps give 199
    // accepted changes and 20 clients 3980.
    const int accepted = round(writes, QStringLiteral("load"));
    const qint64 after = ResidentKiB(board.Pid());
    // Every write but the first GET of each client was accepted.
    EXPECT_EQ(accepted, Clients * (writes - 1));

    QStringList ids;
    for (const QJsonValue& m : Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("messages")].toArray())
        ids.append(m[QStringLiteral("id")].toString());
    for (int client = 0; client < Clients; ++client) {
        // The last message added is that of the last even step: with 200 steps it is step 198, so
        // number 99, and (200 - 1) / 2 is 99. With 199 steps it is the same.
        const QString last = QStringLiteral("load-c%1-%2").arg(client).arg((writes - 1) / 2);
        EXPECT_TRUE(ids.contains(last)) << last.toStdString();
    }
    // Each watcher heard of every accepted change.
    EXPECT_TRUE(WaitFor([&] { return std::all_of(told.begin(), told.end(), [&](int n) { return n == warm + accepted; }); }, 30000))
        << told[0] << " of " << warm + accepted;
    std::printf("board: %d writes from %d clients, resident memory %lld KiB before, %lld KiB after\n", accepted, Clients,
                before, after);
    // The growth allowed is 16 MiB unless the variable is set. A value of 0 or below, or one that
    // is not a number, turns the check off and leaves only the printed figures.
    const qint64 growth = qEnvironmentVariableIsSet("BOARD_MEMORY_GROWTH_KIB") ? qEnvironmentVariableIntValue("BOARD_MEMORY_GROWTH_KIB") : 16384;
    if (growth > 0) {
        EXPECT_LT(after - before, growth);
    }
}

}

int main(int argc, char** argv)
{
    // Sockets, timers and QEventLoop need an application object, so it is created before any test
    // runs.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
