/*
 * Reports the process's state to systemd and turns SIGTERM into an ordinary quit of the event
 * loop. The signal handler only writes a byte to one end of a socket pair; the notifier on the
 * other end wakes the loop, which quits, and the application's aboutToQuit then sends the stopping
 * message. Whether any of this happens is settled at construction.
 */
#include "servicenotifier.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the pipe that SIGTERM's handler writes to; the event
// loop reads the other end. One board a process, so one pipe.
int terminateWriteEnd = -1;

// A signal handler may call only async-signal-safe functions: write() is one, Qt's quit is not.
// The result is dropped, since a full buffer already holds bytes that will wake the loop.
void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminateWriteEnd, &byte, 1);
}

}

void TServiceNotifier::send(const QByteArray& state)
{
    // The 0 keeps NOTIFY_SOCKET in the environment for later calls. A failure comes back as a
    // negative errno.
    const int result = sd_notify(0, state.constData());
    if (result >= 0)
        return;
    const QString error = QStringLiteral("cannot tell systemd %1: %2")
                              .arg(QString::fromUtf8(state.left(state.indexOf('\n'))), QString::fromUtf8(std::strerror(-result)));
    qWarning("panneau-board: %s", qPrintable(error));
    emit errorOccurred(error);
}

TServiceNotifier::TServiceNotifier(QObject* parent)
    : QObject(parent)
    , FActive(!qEnvironmentVariableIsEmpty("NOTIFY_SOCKET"))
{
    connect(&FWatchdog, &QTimer::timeout, this, &TServiceNotifier::ping);
    if (!FActive)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TServiceNotifier::notifyStopping);
    catchTerminate();
}

TServiceNotifier::~TServiceNotifier()
{
    if (FTerminate) {
        // The default action returns before the descriptors close, so the handler cannot write to
        // a closed one.
        std::signal(SIGTERM, SIG_DFL);
        ::close(terminateWriteEnd);
        ::close(int(FTerminate->socket()));
        terminateWriteEnd = -1;
    }
}

std::chrono::milliseconds TServiceNotifier::pingInterval() const
{
    uint64_t usec = 0;
    // sd_watchdog_enabled reads WATCHDOG_USEC and WATCHDOG_PID: pings are
    // asked of this process only.
    if (!FActive || sd_watchdog_enabled(0, &usec) <= 0 || usec == 0)
        return std::chrono::milliseconds(0);
    // Dividing by 2000 both halves and turns microseconds into milliseconds: 30000000 gives 15000.
    // The floor of 1 keeps a tiny interval from reading as no pings.
    return std::max(std::chrono::milliseconds(1), std::chrono::milliseconds(usec / 2000));
}

void TServiceNotifier::notifyReady(const QString& status)
{
    if (!FActive || FReady || FStopping)
        return;
    send("READY=1\nSTATUS=" + status.toUtf8());
    FReady = true;
    const std::chrono::milliseconds interval = pingInterval();
    if (interval.count() > 0) {
        FWatchdog.setTimerType(Qt::PreciseTimer);
        FWatchdog.start(interval);
    }
    emit readyChanged();
}

void TServiceNotifier::notifyStopping()
{
    if (!FActive || FStopping)
        return;
    FStopping = true;
    FWatchdog.stop();
    send("STOPPING=1");
}

void TServiceNotifier::ping()
{
    send("WATCHDOG=1");
}

void TServiceNotifier::catchTerminate()
{
    int ends[2];
    // Non-blocking ends let the read loop below stop once the buffer is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        const QString error = QStringLiteral("cannot catch SIGTERM: %1").arg(QString::fromUtf8(std::strerror(errno)));
        qWarning("panneau-board: %s", qPrintable(error));
        emit errorOccurred(error);
        return;
    }
    terminateWriteEnd = ends[0];
    FTerminate = std::make_unique<QSocketNotifier>(ends[1], QSocketNotifier::Read);
    connect(FTerminate.get(), &QSocketNotifier::activated, this, [readEnd = ends[1]] {
        char byte;
        while (::read(readEnd, &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}
