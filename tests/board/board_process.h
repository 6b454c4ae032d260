#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <functional>
#include <QList>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// panneau-board run as a program, with its first line (the address it
// listens on) read; killed at the end unless it ended by itself.
class TBoardProcess
{
public:
    explicit TBoardProcess(QStringList arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~TBoardProcess();
    // False when it did not print its address within a few seconds.
    bool Started() const { return !FAddress.isEmpty(); }
    QString Address() const { return FAddress; }
    QUrl Url(const QString& path) const { return QUrl(FAddress + path); }
    void Kill();
    // Waits for it to end by itself: its exit code, -1 if it did not.
    int WaitForExit(int ms = 10000);
    QByteArray StandardError();
    qint64 Pid() const { return FProcess.processId(); }

private:
    QProcess FProcess;
    QString FAddress;
};

// One HTTP exchange, done before the call returns.
struct TReply
{
    int Status { 0 };
    QByteArray Body;
    QList<QNetworkReply::RawHeaderPair> Headers;
    QJsonValue Json() const;
    QByteArray Header(const QByteArray& name) const;
};

TReply Request(const QByteArray& method, const QUrl& url, const QByteArray& body = QByteArray(),
               const QList<QPair<QByteArray, QByteArray>>& headers = {});

// The Host line of a raw request to the board at `port` (or `url`'s).
QByteArray HostLine(quint16 port);
inline QByteArray HostLine(const QUrl& url) { return HostLine(quint16(url.port())); }

// Bytes straight onto a connection, and what came back before the server
// closed it or `ms` passed.
QByteArray Raw(const QUrl& base, const QByteArray& bytes, int ms = 3000);

// A loopback port that nothing listens on now.
quint16 FreePort();
// Waits until something takes connections on a loopback port.
bool WaitForListener(quint16 port, int ms = 5000);

// Runs the event loop until `done` holds or `ms` pass; whether it held.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// A tmpfs of `kib` KiB over a folder of its own, in a mount namespace that
// only this process and its children (the boards it starts) see, so that
// tests running beside it never meet a full disk. Root only.
class TSmallDisk
{
public:
    explicit TSmallDisk(int kib);
    // Whether this process may mount one (it runs as root).
    static bool Possible();
    ~TSmallDisk();
    bool Mounted() const { return FMounted; }
    QString Path(const QString& name) const;

private:
    QTemporaryDir FDir;
    bool FMounted { false };
};

// Root mounts the small disk; a developer's run as a user says why the
// test does not run, and CI (root) always runs it.
#define NEED_SMALL_DISK(disk)                                                                                           \
    if (!(disk).Mounted()) {                                                                                            \
        if (!TSmallDisk::Possible() && qEnvironmentVariableIsEmpty("CI"))                                              \
            GTEST_SKIP() << "mounting a small tmpfs in a mount namespace of its own needs root";                        \
        FAIL() << "cannot mount a small tmpfs in a mount namespace of its own";                                          \
    }

// The resident memory of a process, in KiB, from /proc; -1 when it is gone.
qint64 ResidentKiB(qint64 pid);
