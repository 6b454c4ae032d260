/*
 * Runs the board program as a child process and talks to it from outside, as a client would. The
 * constructor blocks until the child prints its first line, which is kept as the address that
 * requests are built on. Request goes through Qt's HTTP client, while Raw writes bytes to a socket
 * untouched, for requests that client would not send as given. WaitFor keeps the event loop
 * turning while a condition is pending, so sockets and signals in the test go on working. The rest
 * sets up surroundings: files, ports, a disk of limited size and a reading of memory use.
 */
#include "board_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// FAddress stays empty if the program does not start, exits before printing a line or prints none
// within 15 s.
TBoardProcess::TBoardProcess(QStringList arguments, const QProcessEnvironment& environment)
{
    FProcess.setProcessEnvironment(environment);
    // PANNEAU_BOARD runs the tests against another build of the program.
    FProcess.setProgram(qEnvironmentVariableIsSet("PANNEAU_BOARD") ? qEnvironmentVariable("PANNEAU_BOARD")
                                                                    : QString::fromUtf8(PANNEAU_BOARD_PROGRAM));
    FProcess.setArguments(arguments);
    FProcess.start();
    if (!FProcess.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(15000);
    // Waits in slices of 100 ms, so that an early exit ends the loop long before the deadline.
    while (!FProcess.canReadLine() && !deadline.hasExpired() && FProcess.state() == QProcess::Running)
        FProcess.waitForReadyRead(100);
    // Asked again, since the loop also ends on exit or timeout, and a child that has exited may
    // still have left a line.
    if (FProcess.canReadLine())
        FAddress = QString::fromUtf8(FProcess.readLine()).trimmed();
}

TBoardProcess::~TBoardProcess()
{
    Kill();
}

// Ends the child with no chance to tidy up or save, then waits until it is gone. Does nothing if
// it is not running.
void TBoardProcess::Kill()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

// Gives -1 if the child is still running after ms. The state is checked first because
// waitForFinished also returns false for a process that has already ended.
int TBoardProcess::WaitForExit(int ms)
{
    if (FProcess.state() != QProcess::NotRunning && !FProcess.waitForFinished(ms))
        return -1;
    return FProcess.exitCode();
}

QByteArray TBoardProcess::StandardError()
{
    // Takes what has arrived so far without waiting; a later call returns only what came after.
    return FProcess.readAllStandardError();
}

QJsonValue TReply::Json() const
{
    // A body that is empty or not JSON gives an empty object, not an error.
    const QJsonDocument document = QJsonDocument::fromJson(Body);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Header names match in any case and the first match wins. A missing header and an empty one both
// give an empty array.
QByteArray TReply::Header(const QByteArray& name) const
{
    for (const auto& pair : Headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

TReply Request(const QByteArray& method, const QUrl& url, const QByteArray& body,
               const QList<QPair<QByteArray, QByteArray>>& headers)
{
    // Shared by all calls and owned by the application, which must therefore exist before the
    // first one.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(url);
    // Set before the caller's headers, so that a Content-Type among those replaces it.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    // A stalled transfer is aborted after 10 s, which also emits finished and so ends the loop
    // below.
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    TReply result;
    // 0 when no HTTP answer came, as after a refused connection or a timeout.
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = reply->readAll();
    result.Headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}

QByteArray Raw(const QUrl& base, const QByteArray& bytes, int ms)
{
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    if (!socket.waitForConnected(3000))
        return QByteArray();
    socket.write(bytes);
    socket.waitForBytesWritten(3000);
    QByteArray answer;
    QDeadlineTimer deadline(ms);
    // Ends when the announced body is in, the peer closes or time runs out. Without a
    // Content-Length only the last two apply.
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(50))
            answer += socket.readAll();
        if (answer.contains("\r\n\r\n")) {
            // The whole answer once its announced body is in.
            const qsizetype head = answer.indexOf("\r\n\r\n") + 4;
            const qsizetype at = answer.toLower().indexOf("content-length:");
            // A match past the head belongs to the body and is no header.
            if (at >= 0 && at < head) {
                const qsizetype end = answer.indexOf("\r\n", at);
                // 15 is the length of "content-length:". With a head of 100 bytes and a length of
                // 20, reading stops at 120.
                const qint64 length = answer.mid(at + 15, end - at - 15).trimmed().toLongLong();
                if (answer.size() >= head + length)
                    break;
            }
        }
    }
    answer += socket.readAll();
    return answer;
}

QByteArray HostLine(quint16 port)
{
    return "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
}

quint16 FreePort()
{
    QTcpServer server;
    // Port 0 lets the system choose. The server closes on return, so the port is free again but
    // not reserved; it is 0 if listening failed.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool WaitForListener(quint16 port, int ms)
{
    return WaitFor(
        [port] {
            // A new socket for each try; the listener sees a successful probe as a real
            // connection.
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100);
        },
        ms);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // Tested before the deadline, so a condition that already holds succeeds even with ms at 0. It
    // runs many times and must bear repeating.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Sleeps about 20 ms while still handling events, so the wait does not spin.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

bool TSmallDisk::Possible()
{
    // Mounting needs root's rights.
    return ::geteuid() == 0;
}

TSmallDisk::TSmallDisk(int kib)
{
    static bool ownNamespace = false;
    if (!Possible() || !FDir.isValid())
        return;
    // Done once per process. Children started afterwards inherit the namespace, so a board run
    // from the test sees the small disk.
    if (!ownNamespace) {
        // Mounts made from here on stay in this process's namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        ownNamespace = true;
    }
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    FMounted = ::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

TSmallDisk::~TSmallDisk()
{
    // Runs before FDir is destroyed, so the directory is no longer a mount point when it is
    // removed.
    if (FMounted)
        ::umount(QFile::encodeName(FDir.path()).constData());
}

QString TSmallDisk::Path(const QString& name) const
{
    return QDir(FDir.path()).filePath(name);
}

qint64 ResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmRSS:   5120 kB": the six characters of the label are cut and the
        // first word left, 5120, is the result. It is -1 if the process or the line is absent.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
