// panneau-board as a systemd service of Type=notify, run as a program with
// a NOTIFY_SOCKET that the test listens on as systemd would: READY=1 once
// it listens, watchdog pings at half the interval asked for, none while
// its event loop is held (its main thread alone stopped through ptrace,
// the front's thread running on), and STOPPING=1 when SIGTERM ends it.

#include "board_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct TDatagram
{
    QByteArray Text;
    Clock::time_point At;
};

// The socket systemd would listen on: datagrams, a path of its own.
class TNotifySocket
{
public:
    explicit TNotifySocket(const QString& path)
        : FPath(path)
    {
        FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        if (FSocket < 0 || bytes.size() >= int(sizeof(address.sun_path)))
            return;
        std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
        FBound = ::bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~TNotifySocket()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    bool Bound() const { return FBound; }
    QString Path() const { return FPath; }

    // Every datagram that comes within `ms`.
    std::vector<TDatagram> Receive(int ms)
    {
        std::vector<TDatagram> got;
        const Clock::time_point end = Clock::now() + milliseconds(ms);
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            pollfd wait = { FSocket, POLLIN, 0 };
            const int left = int(std::chrono::duration_cast<milliseconds>(end - now).count()) + 1;
            if (::poll(&wait, 1, left) <= 0)
                continue;
            char buffer[4096];
            const ssize_t size = ::recv(FSocket, buffer, sizeof(buffer), 0);
            if (size >= 0)
                got.push_back({ QByteArray(buffer, int(size)), Clock::now() });
        }
        return got;
    }

    // Waits up to `ms` for a datagram that holds `line`; what came before
    // it is left aside.
    std::optional<TDatagram> WaitFor(const QByteArray& line, int ms)
    {
        const Clock::time_point end = Clock::now() + milliseconds(ms);
        while (Clock::now() < end) {
            for (const TDatagram& datagram : Receive(50)) {
                if (datagram.Text.split('\n').contains(line))
                    return datagram;
            }
        }
        return std::nullopt;
    }

private:
    QString FPath;
    int FSocket { -1 };
    bool FBound { false };
};

std::vector<Clock::time_point> Pings(const std::vector<TDatagram>& datagrams)
{
    std::vector<Clock::time_point> pings;
    for (const TDatagram& datagram : datagrams) {
        if (datagram.Text == "WATCHDOG=1")
            pings.push_back(datagram.At);
    }
    return pings;
}

// The longest time between two pings and the mean one, in ms.
std::pair<qint64, qint64> Gaps(const std::vector<Clock::time_point>& pings)
{
    qint64 longest = 0;
    for (std::size_t i = 1; i < pings.size(); ++i)
        longest = std::max(longest, qint64(std::chrono::duration_cast<milliseconds>(pings[i] - pings[i - 1]).count()));
    const qint64 whole = std::chrono::duration_cast<milliseconds>(pings.back() - pings.front()).count();
    return { longest, whole / qint64(pings.size() - 1) };
}

// The state letters of a process's threads other than its main one, from
// /proc ('t' for one stopped by its tracer).
QByteArray OtherThreadStates(qint64 pid)
{
    QByteArray states;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == QString::number(pid))
            continue;
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int name = line.lastIndexOf(')');
        if (name > 0 && name + 2 < line.size())
            states.append(line.at(name + 2));
    }
    return states;
}

// The main thread of a process held in a ptrace stop while it lives; the
// other threads go on.
class TMainThreadHold
{
public:
    explicit TMainThreadHold(pid_t pid)
        : FPid(pid)
    {
        if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0)
            return;
        FSeized = true;
        int status = 0;
        FHeld = ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0 && ::waitpid(pid, &status, __WALL) == pid
            && WIFSTOPPED(status);
    }
    ~TMainThreadHold()
    {
        if (FSeized)
            ::ptrace(PTRACE_DETACH, FPid, nullptr, nullptr);
    }
    bool Held() const { return FHeld; }

private:
    pid_t FPid;
    bool FSeized { false };
    bool FHeld { false };
};

class BoardService : public testing::Test
{
protected:
    // The board with a watchdog of `watchdogMs` (none for 0).
    std::unique_ptr<TBoardProcess> Start(int watchdogMs)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NOTIFY_SOCKET"), FSocket.Path());
        if (watchdogMs > 0)
            environment.insert(QStringLiteral("WATCHDOG_USEC"), QString::number(watchdogMs * 1000));
        return std::make_unique<TBoardProcess>(
            QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          FDir.filePath(QStringLiteral("state.json")) },
            environment);
    }

    QTemporaryDir FDir;
    TNotifySocket FSocket { FDir.filePath(QStringLiteral("notify")) };
};

// READY=1 with where the board listens, then pings at half the watchdog's
// interval: never so late that systemd would restart a board that runs,
// on the whole neither more nor less often than asked.
TEST_F(BoardService, ReadyOnceItListensThenPingsAtHalfTheInterval)
{
    ASSERT_TRUE(FSocket.Bound());
    const int watchdogMs = 1000;
    const std::unique_ptr<TBoardProcess> board = Start(watchdogMs);
    ASSERT_TRUE(board->Started()) << board->StandardError().constData();

    const std::optional<TDatagram> ready = FSocket.WaitFor("READY=1", 5000);
    ASSERT_TRUE(ready) << board->StandardError().constData();
    EXPECT_TRUE(ready->Text.split('\n').contains("STATUS=listening on " + board->Address().toUtf8())) << ready->Text.constData();
    // It listens when it says so.
    EXPECT_EQ(Request("GET", board->Url(QStringLiteral("/api/board"))).Status, 200);

    const std::vector<Clock::time_point> pings = Pings(FSocket.Receive(4 * watchdogMs));
    ASSERT_GE(pings.size(), 6u);
    const auto [longest, mean] = Gaps(pings);
    EXPECT_LT(longest, watchdogMs);
    EXPECT_GT(mean, watchdogMs * 2 / 5);
    EXPECT_LT(mean, watchdogMs * 3 / 5);
}

// An event loop that hangs sends no ping, though the program's other
// threads run on, and pings again once it runs.
TEST_F(BoardService, NoPingWhileTheEventLoopIsHeld)
{
    ASSERT_TRUE(FSocket.Bound());
    const int watchdogMs = 400;
    const std::unique_ptr<TBoardProcess> board = Start(watchdogMs);
    ASSERT_TRUE(board->Started()) << board->StandardError().constData();
    ASSERT_TRUE(FSocket.WaitFor("READY=1", 5000));
    ASSERT_TRUE(FSocket.WaitFor("WATCHDOG=1", 2000));

    {
        const TMainThreadHold hold(pid_t(board->Pid()));
        ASSERT_TRUE(hold.Held()) << "cannot stop the board's main thread through ptrace";
        const QByteArray others = OtherThreadStates(board->Pid());
        ASSERT_FALSE(others.isEmpty());
        EXPECT_FALSE(others.contains('t')) << "other threads stopped too: " << others.constData();
        // A ping sent just before the stop may still be on its way.
        FSocket.Receive(50);
        EXPECT_TRUE(Pings(FSocket.Receive(watchdogMs * 4)).empty());
    }
    EXPECT_TRUE(FSocket.WaitFor("WATCHDOG=1", 5000));
}

// SIGTERM, systemd's way to stop a service: STOPPING=1, no ping after it,
// and the board ends as it does from within.
TEST_F(BoardService, TerminateSaysStoppingAndEnds)
{
    ASSERT_TRUE(FSocket.Bound());
    const std::unique_ptr<TBoardProcess> board = Start(200);
    ASSERT_TRUE(board->Started()) << board->StandardError().constData();
    ASSERT_TRUE(FSocket.WaitFor("READY=1", 5000));

    ASSERT_EQ(::kill(pid_t(board->Pid()), SIGTERM), 0);
    ASSERT_TRUE(FSocket.WaitFor("STOPPING=1", 5000)) << board->StandardError().constData();
    EXPECT_EQ(board->WaitForExit(10000), 0) << board->StandardError().constData();
    EXPECT_TRUE(Pings(FSocket.Receive(300)).empty());
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
