// panneau-board against a real browser: a page of another origin, served
// on another local port and opened in headless Chromium, sends what any
// site may send to a server on its visitor's machine. The board takes no
// write from it and gives its live events no reader.

#include "board_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The page's folder served by Python's http.server on a port of its own,
// which logs every request the page makes.
class TPageServer
{
public:
    TPageServer()
        : FPort(FreePort())
    {
        FProcess.setWorkingDirectory(QString::fromUtf8(PAGES_DIR));
        FProcess.start(QStringLiteral("python3"), { QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                    QString::number(FPort), QStringLiteral("--bind"), QStringLiteral("127.0.0.1") });
        WaitForListener(FPort);
    }
    ~TPageServer()
    {
        FProcess.kill();
        FProcess.waitForFinished(2000);
    }
    QString Url(const QString& page) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(FPort).arg(page); }
    // What the page told at /done?…, once it has, within `ms`.
    QByteArray Told(int ms)
    {
        WaitFor([this] {
            FLog += FProcess.readAllStandardError();
            return FLog.contains("GET /done?");
        }, ms);
        const qsizetype at = FLog.indexOf("GET /done?");
        if (at < 0)
            return QByteArray();
        const qsizetype end = FLog.indexOf(' ', at + 4);
        return QByteArray::fromPercentEncoding(FLog.mid(at + 10, end - at - 10));
    }

private:
    quint16 FPort;
    QProcess FProcess;
    QByteArray FLog;
};

// Opens `url` in headless Chromium and gives what the page told its
// server; the browser is closed then, or after 30 s.
QByteArray OpenInChromium(const QString& url, TPageServer& pages)
{
    QTemporaryDir profile;
    QStringList arguments { QStringLiteral("--headless"), QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                            QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                            QStringLiteral("--user-data-dir=") + profile.path(), url };
    // Chromium will not start as root with its sandbox on.
    if (::geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    QProcess chromium;
    chromium.start(QString::fromUtf8(CHROMIUM_PROGRAM), arguments);
    const QByteArray told = pages.Told(30000);
    chromium.kill();
    chromium.waitForFinished(5000);
    return told;
}

TEST(BoardBrowser, APageOfAnotherOriginCannotWriteNorWatch)
{
    QTemporaryDir dir;
    TBoardProcess board({ QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(dir.path()).filePath(QStringLiteral("state.json")) });
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    TPageServer pages;
    const QByteArray said = OpenInChromium(pages.Url(QStringLiteral("foreign.html?board=")) + board.Address(), pages);
    ASSERT_TRUE(said.contains("finished")) << "the page did not run to its end: " << said.toStdString();
    // Chromium sent the POST (a page may, without asking): the board did not take it.
    EXPECT_TRUE(said.contains("post:opaque")) << said.toStdString();
    const QJsonArray messages = Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json()[QStringLiteral("messages")].toArray();
    for (const QJsonValue& message : messages)
        EXPECT_NE(message[QStringLiteral("text")].toString(), QStringLiteral("FROM ANOTHER PAGE"));
    // Its read gets nothing the page may see, and its WebSocket no event.
    EXPECT_TRUE(said.contains("read:blocked")) << said.toStdString();
    EXPECT_TRUE(said.contains("live:refused")) << said.toStdString();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
