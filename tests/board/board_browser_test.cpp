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

// The page's folder served by Python's http.server on a port of its own.
class TPageServer
{
public:
    TPageServer()
        : FPort(FreePort())
    {
        FProcess.setWorkingDirectory(QString::fromUtf8(PAGES_DIR));
        FProcess.start(QStringLiteral("python3"), { QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(FPort),
                                                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1") });
        WaitForListener(FPort);
    }
    ~TPageServer()
    {
        FProcess.kill();
        FProcess.waitForFinished(2000);
    }
    QString Url(const QString& page) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(FPort).arg(page); }

private:
    quint16 FPort;
    QProcess FProcess;
};

// The page's DOM once its scripts have run, from headless Chromium.
QByteArray OpenInChromium(const QString& url)
{
    QTemporaryDir profile;
    QStringList arguments { QStringLiteral("--headless"), QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                            QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                            QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--virtual-time-budget=10000"),
                            QStringLiteral("--dump-dom"), url };
    // Chromium will not start as root with its sandbox on.
    if (::geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    QProcess chromium;
    chromium.start(QString::fromUtf8(CHROMIUM_PROGRAM), arguments);
    if (!chromium.waitForFinished(60000)) {
        chromium.kill();
        chromium.waitForFinished(2000);
    }
    return chromium.readAllStandardOutput();
}

TEST(BoardBrowser, APageOfAnotherOriginCannotWriteNorWatch)
{
    QTemporaryDir dir;
    TBoardProcess board({ QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(dir.path()).filePath(QStringLiteral("state.json")) });
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    TPageServer pages;
    const QByteArray dom = OpenInChromium(pages.Url(QStringLiteral("foreign.html?board=")) + board.Address());
    // What the page wrote, not its script, which names every outcome.
    const qsizetype start = dom.indexOf("<pre id=\"out\">");
    const QByteArray said = start < 0 ? QByteArray() : dom.mid(start, dom.indexOf("</pre>", start) - start);
    ASSERT_TRUE(said.contains("finished")) << "the page did not run to its end: " << dom.toStdString();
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
