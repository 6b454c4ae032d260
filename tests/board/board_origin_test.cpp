// panneau-board sent what a browser sends: its Host, its Origin, its
// content types, a WebSocket from a page. A page of another site, or one
// reached by a name that is not the board's, may neither write nor watch.

#include "board_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace {

int StatusOf(const QByteArray& answer)
{
    // "HTTP/1.1 421 Misdirected Request"
    return answer.split(' ').value(1).toInt();
}

QByteArray HeadOf(const QByteArray& answer)
{
    return answer.left(answer.indexOf("\r\n\r\n")).toLower();
}

QStringList Arguments(const QTemporaryDir& dir, QStringList more = {})
{
    return QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                         QDir(dir.path()).filePath(QStringLiteral("state.json")) }
        + more;
}

// A request as a browser would write it, with the headers it chooses.
QByteArray Browser(const QByteArray& method, const QByteArray& path, const QByteArray& host, const QByteArray& headers,
                   const QByteArray& body = QByteArray())
{
    QByteArray request = method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers;
    if (!body.isEmpty() || method == "POST" || method == "PUT")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "Connection: close\r\n\r\n" + body;
}

TEST(BoardOrigin, OnlyTheBoardsOwnHostsAndOriginsWrite)
{
    QTemporaryDir dir;
    TBoardProcess board(Arguments(dir, { QStringLiteral("--host-name"), QStringLiteral("sign.lan") }));
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    const QByteArray port = QByteArray::number(board.Url(QString()).port());
    const QByteArray own = "127.0.0.1:" + port;
    const QByteArray json = "Content-Type: application/json\r\n";
    const QByteArray text = "Content-Type: text/plain;charset=UTF-8\r\n";
    const QByteArray message = R"({"text": "A"})";
    const QByteArray messages = "/api/zones/main/messages";
    const struct
    {
        const char* Name;
        QByteArray Request;
        int Status;
    } cases[] = {
        // DNS rebinding: another site's name that points at this machine.
        { "a read by another name", Browser("GET", "/api/board", "evil.example:" + port, ""), 421 },
        { "a write by another name", Browser("POST", messages, "evil.example:" + port, json, message), 421 },
        { "another port", Browser("GET", "/api/board", "127.0.0.1:1", ""), 421 },
        { "localhost", Browser("GET", "/api/board", "localhost:" + port, ""), 200 },
        { "a --host-name", Browser("GET", "/api/board", "SIGN.lan:" + port, ""), 200 },
        // A page of another origin: what it may send without asking.
        { "a text/plain post from another origin", Browser("POST", messages, own, "Origin: http://localhost:3000\r\n" + text, message), 403 },
        { "a JSON post from another origin", Browser("POST", messages, own, "Origin: http://localhost:3000\r\n" + json, message), 403 },
        { "a post from a sandboxed page", Browser("POST", messages, own, "Origin: null\r\n" + json, message), 403 },
        { "a delete from another origin", Browser("DELETE", messages, own, "Origin: http://evil.example\r\n"), 403 },
        { "a notify from another origin", Browser("POST", "/api/notify", own, "Origin: http://evil.example\r\n" + text, message), 403 },
        // A write's body is JSON, said so.
        { "a text/plain post", Browser("POST", messages, own, text, message), 415 },
        { "a form post", Browser("POST", messages, own, "Content-Type: application/x-www-form-urlencoded\r\n", message), 415 },
        { "a post with no type", Browser("POST", messages, own, "", message), 415 },
        { "the board's own page", Browser("POST", messages, own, "Origin: http://localhost:" + port + "\r\n" + json, message), 201 },
        { "a client that is no browser", Browser("POST", messages, own, json, message), 201 },
        { "a delete needs no type", Browser("DELETE", messages, own, "Origin: http://sign.lan:" + port + "\r\n"), 204 },
        // Reads are for anyone who names the board.
        { "a read from another origin", Browser("GET", "/api/board", own, "Origin: http://evil.example\r\n"), 200 },
    };
    for (const auto& c : cases) {
        const QByteArray answer = Raw(board.Url(QString()), c.Request);
        EXPECT_EQ(StatusOf(answer), c.Status) << c.Name << ": " << answer.left(400).toStdString();
        // No page of another origin is ever told it may read an answer.
        EXPECT_FALSE(HeadOf(answer).contains("access-control-allow-origin")) << c.Name;
    }
    // None of the refused writes changed anything.
    const QJsonObject zone = Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json().toObject();
    EXPECT_EQ(zone[QStringLiteral("messages")].toArray().size(), 0) << QJsonDocument(zone).toJson().toStdString();
}

// The live socket from a page: its Origin checked as a write's, and on a
// board with a token the token too, in a header or as the first message
// (a browser cannot set headers on a WebSocket), before anything is told.
TEST(BoardOrigin, TheLiveSocketTakesTheBoardsOwnOriginAndItsToken)
{
    QTemporaryDir dir;
    const QString token = WriteFile(dir, QStringLiteral("token"), "s3cret-token\n");
    TBoardProcess board(Arguments(dir, { QStringLiteral("--token-file"), token }));
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    QUrl live = board.Url(QStringLiteral("/api/live"));
    live.setScheme(QStringLiteral("ws"));
    const QString ownOrigin = QStringLiteral("http://127.0.0.1:%1").arg(live.port());
    const struct
    {
        const char* Name;
        QString Origin;
        QByteArray Authorization;
        QByteArray First;
        bool Hello;
        int Close;
    } cases[] = {
        { "another origin, with the token", QStringLiteral("http://evil.example"), "Bearer s3cret-token", QByteArray(), false, -1 },
        { "the token in a header", ownOrigin, "bearer s3cret-token", QByteArray(), true, -1 },
        { "the token as the first message", ownOrigin, QByteArray(), R"({"token": "s3cret-token"})", true, -1 },
        { "a wrong token", ownOrigin, QByteArray(), R"({"token": "guess"})", false, 1008 },
        { "not a token", ownOrigin, QByteArray(), "hello", false, 1008 },
    };
    for (const auto& c : cases) {
        // Before the socket, whose end still tells them.
        QList<QString> received;
        bool closed = false;
        QWebSocket socket(c.Origin);
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) { received.append(text); });
        QObject::connect(&socket, &QWebSocket::disconnected, [&] { closed = true; });
        QNetworkRequest request(live);
        if (!c.Authorization.isEmpty())
            request.setRawHeader("Authorization", c.Authorization);
        socket.open(request);
        WaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState || closed; });
        if (!c.First.isEmpty()) {
            // Nothing told before the token.
            WaitFor([] { return false; }, 300);
            EXPECT_TRUE(received.isEmpty()) << c.Name;
            socket.sendTextMessage(QString::fromUtf8(c.First));
        }
        if (c.Hello) {
            ASSERT_TRUE(WaitFor([&] { return !received.isEmpty(); })) << c.Name;
            EXPECT_EQ(QJsonDocument::fromJson(received[0].toUtf8())[QStringLiteral("event")].toString(), QStringLiteral("hello")) << c.Name;
        } else {
            EXPECT_TRUE(WaitFor([&] { return closed; })) << c.Name;
            EXPECT_TRUE(received.isEmpty()) << c.Name;
            if (c.Close >= 0) {
                EXPECT_EQ(int(socket.closeCode()), c.Close) << c.Name;
            }
        }
    }
    // Silence is no token either: closed within 5 s.
    bool closed = false;
    QWebSocket silent(ownOrigin);
    QObject::connect(&silent, &QWebSocket::disconnected, [&] { closed = true; });
    silent.open(live);
    EXPECT_TRUE(WaitFor([&] { return closed; }, 8000));
    EXPECT_EQ(int(silent.closeCode()), 1008);
}

// --private: on a board with a token, reads need it too.
TEST(BoardOrigin, APrivateBoardNeedsTheTokenToBeRead)
{
    QTemporaryDir dir;
    const QString token = WriteFile(dir, QStringLiteral("token"), "s3cret-token\n");
    TBoardProcess board(Arguments(dir, { QStringLiteral("--token-file"), token, QStringLiteral("--private") }));
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    for (const char* path : { "/api/board", "/api/zones/main", "/api/screen.png" }) {
        EXPECT_EQ(Request("GET", board.Url(QString::fromLatin1(path))).Status, 401) << path;
        EXPECT_EQ(Request("GET", board.Url(QString::fromLatin1(path)), QByteArray(), { { "Authorization", "BEARER s3cret-token" } }).Status, 200)
            << path;
    }
    // --private without a token would keep out no one: refused at start.
    QTemporaryDir other;
    TBoardProcess open(Arguments(other, { QStringLiteral("--private") }));
    EXPECT_FALSE(open.Started());
    EXPECT_EQ(open.WaitForExit(), 2);
    EXPECT_TRUE(open.StandardError().contains("--private")) << open.StandardError().toStdString();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
