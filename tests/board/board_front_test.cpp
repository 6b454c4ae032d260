// panneau-board's network front under attack, on loopback: each attack
// comes from addresses of its own (127.0.0.2 and up) on a thread of its
// own, while a normal client on 127.0.0.1 asks for the board every
// 100 ms and the board's resident memory is read. Each test says what the
// front refused or closed, and that the normal client was answered and
// the memory stayed bounded during the attack and came back after it.

#include "board_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A blocking socket from `from` to the board; -1 when it cannot connect.
// A small receive buffer makes a client that does not read be felt soon.
int Connect(quint16 port, const QByteArray& from, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.constData(), &local.sin_addr);
    sockaddr_in board {};
    board.sin_family = AF_INET;
    board.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &board.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&board), sizeof board) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray Attacker(int n)
{
    return "127.0.0." + QByteArray::number(2 + n);
}

bool Send(int fd, const QByteArray& bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// What comes within `ms`, or until the board closes.
QByteArray Receive(int fd, int ms, qsizetype enough = -1)
{
    QByteArray bytes;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end && (enough < 0 || bytes.size() < enough)) {
        pollfd p { fd, POLLIN, 0 };
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (::poll(&p, 1, std::max(left, 1)) <= 0)
            continue;
        char buffer[65536];
        const std::size_t room = enough < 0 ? sizeof buffer : std::min(sizeof buffer, std::size_t(enough - bytes.size()));
        const ssize_t n = ::recv(fd, buffer, room, 0);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// One answer whole, by its Content-Length.
QByteArray ReceiveAnswer(int fd)
{
    QByteArray answer;
    while (!answer.contains("\r\n\r\n")) {
        const QByteArray more = Receive(fd, 5000, 1);
        if (more.isEmpty())
            return answer;
        answer += more;
    }
    const qsizetype head = answer.indexOf("\r\n\r\n") + 4;
    const qsizetype at = answer.toLower().indexOf("content-length:");
    const qint64 length = at < 0 ? 0 : answer.mid(at + 15, answer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    while (answer.size() < head + length) {
        const QByteArray more = Receive(fd, 5000, head + length - answer.size());
        if (more.isEmpty())
            break;
        answer += more;
    }
    return answer;
}

// Whether the board has ended the connection, without reading what it
// sent before: its FIN or its reset has changed the socket's state.
bool EndedByBoard(int fd)
{
    tcp_info info {};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return true;
    return info.tcpi_state != TCP_ESTABLISHED;
}

// Waits until every socket is ended by the board, or `ms` pass; the
// time it took, or -1.
qint64 WaitForEnds(const std::vector<int>& fds, int ms)
{
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(ms)) {
        if (std::all_of(fds.begin(), fds.end(), EndedByBoard))
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void CloseAll(std::vector<int>& fds)
{
    for (const int fd : fds)
        ::close(fd);
    fds.clear();
}

QByteArray Handshake(quint16 port)
{
    return "GET /api/live HTTP/1.1\r\n" + HostLine(port)
        + "Upgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// A live client, its handshake answered; -1 when it was not.
int LiveClient(quint16 port, const QByteArray& from, int receiveBuffer = 0)
{
    const int fd = Connect(port, from, receiveBuffer);
    if (fd < 0)
        return -1;
    QByteArray answer;
    if (Send(fd, Handshake(port))) {
        // Byte by byte, so that no event after the handshake is taken.
        const auto end = Clock::now() + std::chrono::seconds(3);
        while (!answer.endsWith("\r\n\r\n") && Clock::now() < end) {
            const QByteArray byte = Receive(fd, 1000, 1);
            if (byte.isEmpty())
                break;
            answer += byte;
        }
    }
    if (!answer.startsWith("HTTP/1.1 101")) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A client frame's head (masked unless told otherwise) for `length`
// bytes of payload, which the board must unmask with a zero key.
QByteArray FrameHead(int opcode, quint64 length, bool masked = true)
{
    QByteArray head;
    head += char(0x80 | opcode);
    const char mask = masked ? char(0x80) : char(0);
    if (length < 126) {
        head += char(mask | char(length));
    } else if (length < 65536) {
        head += char(mask | 126);
        head += char(length >> 8);
        head += char(length);
    } else {
        head += char(mask | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            head += char(length >> shift);
    }
    if (masked)
        head += QByteArray(4, '\0');
    return head;
}

// The server's frames in `bytes`: each opcode and payload.
QList<QPair<int, QByteArray>> Frames(const QByteArray& bytes)
{
    QList<QPair<int, QByteArray>> frames;
    qsizetype at = 0;
    while (at + 2 <= bytes.size()) {
        const int opcode = bytes[at] & 0x0f;
        quint64 length = quint8(bytes[at + 1]) & 0x7f;
        qsizetype head = 2;
        if (length == 126 && at + 4 <= bytes.size()) {
            length = (quint64(quint8(bytes[at + 2])) << 8) | quint8(bytes[at + 3]);
            head = 4;
        } else if (length == 127 && at + 10 <= bytes.size()) {
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | quint8(bytes[at + 2 + i]);
            head = 10;
        }
        if (at + head + qsizetype(length) > bytes.size())
            break;
        frames.append({ opcode, bytes.mid(at + head, qsizetype(length)) });
        at += head + qsizetype(length);
    }
    return frames;
}

// 1 000 messages with long ids, just under 64 KiB of JSON.
QByteArray Playlist()
{
    QByteArray playlist = "[";
    for (int i = 0; i < 1000; ++i)
        playlist += (i ? "," : "") + QByteArrayLiteral("{\"text\":\"A\",\"id\":\"") + QByteArray::number(i).rightJustified(32, 'x') + "\"}";
    return playlist + "]";
}

// What the board did while an attack ran and after it ended.
struct TUnderAttack
{
    qint64 IdleKiB { 0 };
    qint64 PeakKiB { 0 };
    qint64 AfterKiB { 0 };
    qint64 SlowestMs { 0 };
    int Asked { 0 };
    int Answered { 0 };
};

class BoardFront : public testing::Test
{
protected:
    void SetUp() override
    {
        Start({});
    }
    void Start(const QStringList& more)
    {
        FBoard = std::make_unique<TBoardProcess>(
            QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(FDir.path()).filePath(QStringLiteral("state.json")), QStringLiteral("--max-writes-per-second"),
                          QStringLiteral("0"), QStringLiteral("--head-timeout"), QStringLiteral("2"), QStringLiteral("--body-timeout"),
                          QStringLiteral("2"), QStringLiteral("--idle-timeout"), QStringLiteral("2"), QStringLiteral("--send-timeout"),
                          QStringLiteral("2"), QStringLiteral("--live-lag-timeout"), QStringLiteral("2") }
            + more);
        ASSERT_TRUE(FBoard->Started()) << FBoard->StandardError().toStdString();
        FPort = quint16(FBoard->Url(QString()).port());
    }

    // Runs `attack` on a thread of its own; it closes its connections
    // before it returns. The memory after is read 5 s after that.
    TUnderAttack UnderAttack(const std::function<void()>& attack)
    {
        TUnderAttack seen;
        for (int i = 0; i < 20; ++i)
            Request("GET", FBoard->Url(QStringLiteral("/api/board")));
        seen.IdleKiB = ResidentKiB(FBoard->Pid());
        std::atomic<bool> done { false };
        std::thread attacker([&] {
            attack();
            done = true;
        });
        while (!done) {
            QElapsedTimer timer;
            timer.start();
            ++seen.Asked;
            seen.Answered += Request("GET", FBoard->Url(QStringLiteral("/api/board"))).Status == 200;
            seen.SlowestMs = std::max(seen.SlowestMs, timer.elapsed());
            seen.PeakKiB = std::max(seen.PeakKiB, ResidentKiB(FBoard->Pid()));
            WaitFor([] { return false; }, 100);
        }
        attacker.join();
        WaitFor([] { return false; }, 5000);
        seen.AfterKiB = ResidentKiB(FBoard->Pid());
        std::printf("under attack: resident %lld KiB idle, %lld KiB at most, %lld KiB 5 s after; %d of %d answered, the slowest in %lld ms\n",
                    seen.IdleKiB, seen.PeakKiB, seen.AfterKiB, seen.Answered, seen.Asked, seen.SlowestMs);
        return seen;
    }

    // The board answered the normal client throughout, and its memory
    // stayed within bounds (not measured under the sanitizers, whose
    // allocator keeps freed memory aside).
    static void ExpectBounded(const TUnderAttack& seen)
    {
        EXPECT_EQ(seen.Answered, seen.Asked);
        EXPECT_LT(seen.SlowestMs, 5000);
        const qint64 during = qEnvironmentVariableIntValue("BOARD_ATTACK_PEAK_KIB");
        const qint64 after = qEnvironmentVariableIntValue("BOARD_ATTACK_AFTER_KIB");
        if (during > 0) {
            EXPECT_LT(seen.PeakKiB - seen.IdleKiB, during);
        }
        if (after > 0) {
            EXPECT_LT(seen.AfterKiB - seen.IdleKiB, after);
        }
    }

    QTemporaryDir FDir;
    std::unique_ptr<TBoardProcess> FBoard;
    quint16 FPort { 0 };
};

// However a body is announced, or left unannounced behind a refused head,
// the board stops reading it soon after 64 KiB: the client's writes fail
// long before the 512 MiB it would send.
TEST_F(BoardFront, ABodyIsBoundedHoweverItIsFramed)
{
    const QByteArray Hidden = "POST /api/zones/main/messages HTTP/1.1\r\n" + HostLine(FPort) + "Content-Type: application/json\r\nContent-Length: 536870912\r\n\r\n";
    const struct
    {
        const char* Name;
        QByteArray Head;
    } cases[] = {
        { "an upgrade without Connection: upgrade", "GET /api/live HTTP/1.1\r\n" + HostLine(FPort) + "Upgrade: websocket\r\n\r\n" },
        // A reader that takes the spaced length reads the second head as
        // the first one's body; one that ignores it reads the second
        // request, with its length.
        { "a length behind a space", "GET /api/board HTTP/1.1\r\n" + HostLine(FPort) + "Content-Length : " + QByteArray::number(Hidden.size())
              + "\r\n\r\n" + Hidden },
        { "a length over the limit", "POST /api/zones/main/messages HTTP/1.1\r\n" + HostLine(FPort) + "Content-Type: application/json\r\nContent-Length: 536870912\r\n\r\n" },
        { "one chunk over the limit", "POST /api/zones/main/messages HTTP/1.1\r\n" + HostLine(FPort) + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n20000000\r\n" },
    };
    constexpr qint64 Offered = 512 * 1024 * 1024;
    qint64 taken[std::size(cases)] = {};
    const TUnderAttack seen = UnderAttack([&] {
        const QByteArray block(64 * 1024, 'a');
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Four at once from each address, so that one case is felt.
            std::vector<int> fds;
            for (int k = 0; k < 4; ++k)
                fds.push_back(Connect(FPort, Attacker(int(i))));
            std::vector<std::thread> senders;
            std::vector<qint64> sent(fds.size(), 0);
            for (std::size_t k = 0; k < fds.size(); ++k) {
                senders.emplace_back([&, k] {
                    if (fds[k] < 0 || !Send(fds[k], cases[i].Head))
                        return;
                    while (sent[k] < Offered && Send(fds[k], block))
                        sent[k] += block.size();
                });
            }
            for (std::thread& sender : senders)
                sender.join();
            taken[i] = *std::max_element(sent.begin(), sent.end());
            CloseAll(fds);
        }
    });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::printf("%s: %lld KiB sent before the board closed\n", cases[i].Name, taken[i] / 1024);
        EXPECT_LT(taken[i], 32 * 1024 * 1024) << cases[i].Name;
    }
    ExpectBounded(seen);
}

// 20 000 requests sent at once on one connection, in pieces cut at random
// places: each one answered, in a time that grows with their number only.
TEST_F(BoardFront, PipelinedRequestsCutAnywhereAreAllAnswered)
{
    constexpr int Count = 20000;
    int answered = 0;
    qint64 ms = 0;
    const TUnderAttack seen = UnderAttack([&] {
        const int fd = Connect(FPort, Attacker(0));
        QByteArray requests;
        for (int i = 0; i < Count; ++i)
            requests += "GET /api/zones/main HTTP/1.1\r\n" + HostLine(FPort) + "\r\n";
        const auto start = Clock::now();
        std::thread reader([&] {
            // Counted piece by piece, with the end of the one before, which
            // is too short to hold a whole status line.
            QByteArray tail;
            while (answered < Count) {
                const QByteArray more = Receive(fd, 30000, 1);
                if (more.isEmpty())
                    break;
                const QByteArray window = tail + more + Receive(fd, 10, 1 << 20);
                answered += int(window.count("HTTP/1.1 200"));
                tail = window.right(11);
            }
        });
        QRandomGenerator random(33);
        for (qsizetype at = 0; at < requests.size();) {
            const qsizetype piece = std::min<qsizetype>(1 + random.bounded(200), requests.size() - at);
            if (!Send(fd, requests.mid(at, piece)))
                break;
            at += piece;
        }
        reader.join();
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        ::close(fd);
    });
    std::printf("%d pipelined requests answered in %lld ms\n", answered, ms);
    EXPECT_EQ(answered, Count);
    EXPECT_LT(ms, 60000);
    ExpectBounded(seen);
}

// Connections that hold the board without finishing a request are closed
// once their time is up (2 s each here), whatever they do meanwhile.
TEST_F(BoardFront, SlowAndSilentConnectionsAreClosedOnTime)
{
    const QByteArray body(64 * 1024 - 1, ' ');
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        bool Trickle;
    } cases[] = {
        { "a head a byte at a time", "GET /api/board HTTP/1.1\r\n" + HostLine(FPort) + "X-Slow: ", true },
        { "nothing sent", "", false },
        { "idle after an answer", "GET /api/board HTTP/1.1\r\n" + HostLine(FPort) + "\r\n", false },
        { "Connection: close", "GET /api/board HTTP/1.1\r\n" + HostLine(FPort) + "Connection: close\r\n\r\n", false },
        { "a body one byte short", "POST /api/zones/main/messages HTTP/1.1\r\n" + HostLine(FPort) + "Content-Type: application/json\r\nContent-Length: 65536\r\n\r\n" + body, false },
    };
    constexpr int PerCase = 40;
    qint64 ended[std::size(cases)] = {};
    const TUnderAttack seen = UnderAttack([&] {
        std::vector<std::vector<int>> fds(std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            for (int k = 0; k < PerCase; ++k) {
                const int fd = Connect(FPort, Attacker(int(i * 2 + std::size_t(k % 2))));
                if (fd >= 0)
                    Send(fd, cases[i].Bytes);
                fds[i].push_back(fd);
            }
        }
        const auto start = Clock::now();
        std::fill(std::begin(ended), std::end(ended), -1);
        while (Clock::now() - start < std::chrono::seconds(8)) {
            bool all = true;
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                bool caseDone = true;
                for (const int fd : fds[i]) {
                    if (cases[i].Trickle && !EndedByBoard(fd))
                        Send(fd, "a");
                    caseDone = caseDone && EndedByBoard(fd);
                }
                if (caseDone && ended[i] < 0)
                    ended[i] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                all = all && caseDone;
            }
            if (all)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        for (std::vector<int>& some : fds)
            CloseAll(some);
    });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::printf("%s: all closed after %lld ms\n", cases[i].Name, ended[i]);
        EXPECT_GE(ended[i], 0) << cases[i].Name << " was never closed";
        EXPECT_LT(ended[i], 4000) << cases[i].Name;
    }
    ExpectBounded(seen);
}

// 1 030 connections that send nothing, more than the board may open
// files (1 024 here): the board holds 32 from one address and 256 in all,
// and answers the normal client meanwhile without spinning.
TEST_F(BoardFront, AFullBoardKeepsAnsweringOthers)
{
    const rlimit files { 1024, 1024 };
    ASSERT_EQ(::prlimit(pid_t(FBoard->Pid()), RLIMIT_NOFILE, &files, nullptr), 0);
    rlimit own {};
    ::getrlimit(RLIMIT_NOFILE, &own);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    const auto cpuTicks = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(FBoard->Pid()));
        if (!stat.open(QIODevice::ReadOnly))
            return qint64(0);
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
        return fields.value(12).toLongLong() + fields.value(13).toLongLong();
    };
    int heldFromOne = 0;
    qint64 ticks = 0;
    const TUnderAttack seen = UnderAttack([&] {
        // 40 from the first address: 32 of them are kept.
        std::vector<int> fds;
        for (int i = 0; i < 40; ++i)
            fds.push_back(Connect(FPort, Attacker(0)));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const int fd : fds)
            heldFromOne += fd >= 0 && !EndedByBoard(fd);
        for (int i = 40; i < 1030; ++i)
            fds.push_back(Connect(FPort, Attacker(1 + (i - 40) / 31)));
        const qint64 before = cpuTicks();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ticks = cpuTicks() - before;
        CloseAll(fds);
    });
    std::printf("%d of 40 held from one address; %lld ticks of the processor in a second at the limits\n", heldFromOne, ticks);
    EXPECT_EQ(heldFromOne, 32);
    // Under half a second of the processor in that second (100 ticks).
    EXPECT_LT(ticks, 50);
    ExpectBounded(seen);
}

// 2 000 requests whose answers (a playlist of 1 000 messages each) are
// never read, on 8 connections: the board stops reading each once its
// answer waits, and closes it when the answer has waited its time (2 s
// here).
TEST_F(BoardFront, AnswersNotReadAreBounded)
{
    ASSERT_EQ(Request("PUT", FBoard->Url(QStringLiteral("/api/zones/main/messages")), Playlist()).Status, 200);
    qint64 ended = -1;
    const TUnderAttack seen = UnderAttack([&] {
        QByteArray requests;
        for (int i = 0; i < 2000; ++i)
            requests += "GET /api/zones/main HTTP/1.1\r\n" + HostLine(FPort) + "\r\n";
        std::vector<int> fds;
        std::vector<std::thread> senders;
        for (int k = 0; k < 8; ++k) {
            fds.push_back(Connect(FPort, Attacker(0), 4096));
            senders.emplace_back([&, fd = fds.back()] { Send(fd, requests); });
        }
        ended = WaitForEnds(fds, 20000);
        for (const int fd : fds)
            ::shutdown(fd, SHUT_RDWR);
        for (std::thread& sender : senders)
            sender.join();
        CloseAll(fds);
    });
    std::printf("closed after %lld ms\n", ended);
    EXPECT_GE(ended, 0) << "a connection whose answers were not read was never closed";
    // The board answers until the kernel's buffers are full, then waits
    // 2 s: a few seconds in all, more under the sanitizers.
    EXPECT_LT(ended, 15000);
    ExpectBounded(seen);
}

// Live clients that do not read while a playlist of 1 000 messages
// changes as fast as the board takes it: their events are dropped rather
// than kept; one that reads again in time is told it lagged, one that
// stays behind past its time is closed with 1008.
TEST_F(BoardFront, LiveClientsThatDoNotReadAreDroppedThenClosed)
{
    // Pings unanswered for the idle time would close them first; 5 s
    // behind before the close leaves time to see them behind first,
    // however slowly the board runs (under the sanitizers, say).
    FBoard.reset();
    Start({ QStringLiteral("--idle-timeout"), QStringLiteral("30"), QStringLiteral("--live-lag-timeout"), QStringLiteral("5") });
    const QByteArray playlist = Playlist();
    const QByteArray put = "PUT /api/zones/main/messages HTTP/1.1\r\n" + HostLine(FPort) + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(playlist.size())
        + "\r\n\r\n" + playlist;
    QByteArray late, paused;
    qint64 deafEnded = -1;
    std::atomic<int> changes { 0 };
    // Changes enough to fill a client's bound, its kernel buffers and more.
    constexpr int Filling = 25;
    const auto waitForChanges = [&](int count) {
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (changes < count && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    const TUnderAttack seen = UnderAttack([&] {
        std::atomic<bool> writing { true };
        std::thread writer([&] {
            const int fd = Connect(FPort, Attacker(1));
            while (writing && Send(fd, put) && ReceiveAnswer(fd).startsWith("HTTP/1.1 200"))
                ++changes;
            ::close(fd);
        });
        std::vector<int> deaf;
        for (int k = 0; k < 5; ++k)
            deaf.push_back(LiveClient(FPort, Attacker(0), 4096));
        const int lateReader = LiveClient(FPort, Attacker(0), 4096);
        const int pausing = LiveClient(FPort, Attacker(0), 4096);
        const int joined = changes;
        // Behind, but for less than its time: then it reads on.
        waitForChanges(joined + Filling);
        paused = Receive(pausing, 1500);
        // Behind for longer than its time (5 s), then reading what is left.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        late = Receive(lateReader, 4000);
        deafEnded = WaitForEnds(deaf, 6000);
        writing = false;
        writer.join();
        ::close(lateReader);
        ::close(pausing);
        CloseAll(deaf);
    });
    std::printf("%d changes of the playlist\n", changes.load());
    EXPECT_GT(changes, 10);
    EXPECT_TRUE(paused.contains(R"({"event":"lagged"})")) << paused.size() << " bytes";
    const QList<QPair<int, QByteArray>> frames = Frames(late);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last().first, 8) << "the last frame is a close";
    EXPECT_EQ(frames.last().second.left(2), QByteArray("\x03\xf0", 2)) << "with the code 1008";
    EXPECT_GE(deafEnded, 0) << "a live client that never reads was never closed";
    ExpectBounded(seen);
}

// A live message over 64 KiB is refused from its frame's head, before
// its payload is read, and an unmasked frame fails the connection.
TEST_F(BoardFront, LiveFramesAreRefusedBeforeTheyAreRead)
{
    const struct
    {
        const char* Name;
        QByteArray Head;
        qint64 Payload;
    } cases[] = {
        { "a 300 MiB text frame", FrameHead(1, 300ull << 20), 300ll << 20 },
        { "a 1 GiB binary frame", FrameHead(2, 1ull << 30), 1ll << 30 },
        { "64 KiB and a byte, in two frames", FrameHead(1, 64 << 10).replace(0, 1, "\x01") + QByteArray(64 << 10, 'a') + FrameHead(0, 1), 1 },
        { "an unmasked frame", FrameHead(1, 5, false), 5 },
    };
    qint64 taken[std::size(cases)] = {};
    QByteArray answers[std::size(cases)];
    const TUnderAttack seen = UnderAttack([&] {
        const QByteArray block(64 * 1024, 'a');
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const int fd = LiveClient(FPort, Attacker(int(i)));
            if (fd < 0 || !Send(fd, cases[i].Head))
                continue;
            qint64 sent = 0;
            while (sent < cases[i].Payload && Send(fd, block.left(int(std::min<qint64>(block.size(), cases[i].Payload - sent)))))
                sent += std::min<qint64>(block.size(), cases[i].Payload - sent);
            taken[i] = sent;
            answers[i] = Receive(fd, 3000);
            ::close(fd);
        }
    });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::printf("%s: %lld KiB sent before the board closed\n", cases[i].Name, taken[i] / 1024);
        EXPECT_LT(taken[i], 32 * 1024 * 1024) << cases[i].Name;
        // The board ends the connection itself (Receive stopped before
        // its time), with a close frame where it could send one.
        const QList<QPair<int, QByteArray>> frames = Frames(answers[i]);
        bool closed = std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f.first == 8; });
        EXPECT_TRUE(closed) << cases[i].Name << ": " << answers[i].toHex().toStdString();
    }
    ExpectBounded(seen);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
