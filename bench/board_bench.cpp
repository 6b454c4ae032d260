// panneau-board over the network, timed from outside as a client sees it.
//
// BoardNotify/N: from a POST /api/notify to the live event that the
// sign's frame which first shows it sends, while N clients write to the
// playlists (0 and 20); the median and p99 as counters, also in frame
// intervals of the sign (50 ms); and the writes the N clients had
// answered, a second, as a measure of what the board takes meanwhile.
// BoardUnderAttack/K: a normal client's GET /api/board, its median and
// p99, while attackers on other loopback addresses hold the board: none
// (0), 200 slowloris connections that send a byte of their head every
// 100 ms and come back when closed (1), 8 connections that pipeline
// requests and never read the answers (2).
// BoardFleet: 20 boards of one group on one mosquitto broker; one publish
// to the group's notify topic, and the spread between the first board and
// the last to show it.
//
//   panneau-board-bench [--benchmark_repetitions=…]
//   PANNEAU_BOARD=/path/to/panneau-board panneau-board-bench   # another build of the program

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double FrameMs = 50;

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A board program with a live connection that notes when each text that
// interrupts is first shown.
class Board
{
public:
    Board(const QTemporaryDir& dir, const QString& name, const QStringList& more)
    {
        const QString program = qEnvironmentVariableIsSet("PANNEAU_BOARD") ? qEnvironmentVariable("PANNEAU_BOARD")
                                                                            : QString::fromUtf8(PANNEAU_BOARD_PROGRAM);
        FProcess.start(program,
                       QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                                     QDir(dir.path()).filePath(name + QStringLiteral(".json")), QStringLiteral("--name"), name,
                                     QStringLiteral("--max-writes-per-second"), QStringLiteral("0") }
                           + more);
        FProcess.waitForStarted();
        QDeadlineTimer deadline(20000);
        while (!FProcess.canReadLine() && !deadline.hasExpired())
            FProcess.waitForReadyRead(100);
        Address = QString::fromUtf8(FProcess.readLine()).trimmed();
        QObject::connect(&Live, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
            if (event[QStringLiteral("event")].toString() == QLatin1String("shown") && event[QStringLiteral("notify")].toBool())
                Shown.insert(event[QStringLiteral("text")].toString(), Clock.nsecsElapsed());
        });
        QUrl live(Address + QStringLiteral("/api/live"));
        live.setScheme(QStringLiteral("ws"));
        Clock.start();
        Live.open(live);
        WaitFor([this] { return Live.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    ~Board()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    QString Address;
    QWebSocket Live;
    QElapsedTimer Clock;
    QHash<QString, qint64> Shown;

private:
    QProcess FProcess;
};

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(p * double(samples.size() - 1) + 0.5))];
}

void Report(benchmark::State& state, const std::vector<double>& ms, const char* prefix)
{
    const double p50 = Percentile(ms, 0.5), p99 = Percentile(ms, 0.99);
    state.counters[std::string(prefix) + "_p50_ms"] = p50;
    state.counters[std::string(prefix) + "_p99_ms"] = p99;
    state.counters[std::string(prefix) + "_p50_frames"] = p50 / FrameMs;
    state.counters[std::string(prefix) + "_p99_frames"] = p99 / FrameMs;
}

void BoardNotify(benchmark::State& state)
{
    QTemporaryDir dir;
    Board board(dir, QStringLiteral("bench"), {});
    // 20 writers, each adding a message and taking away the one before,
    // as long as the benchmark runs.
    std::vector<std::unique_ptr<QNetworkAccessManager>> writers;
    bool running = true;
    int written = 0;
    std::function<void(int, int)> write = [&](int client, int j) {
        if (!running)
            return;
        QNetworkAccessManager& manager = *writers[std::size_t(client)];
        const QString id = QStringLiteral("w%1-%2").arg(client).arg(j);
        QNetworkRequest add(QUrl(board.Address + QStringLiteral("/api/zones/main/messages")));
        add.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = j % 2 == 0
            ? manager.post(add, QStringLiteral(R"({"text": "%1", "id": "%1"})").arg(id).toUtf8())
            : manager.deleteResource(QNetworkRequest(QUrl(board.Address + QStringLiteral("/api/zones/main/messages/w%1-%2").arg(client).arg(j - 1))));
        QObject::connect(reply, &QNetworkReply::finished, [&, reply, client, j] {
            reply->deleteLater();
            if (running && reply->error() == QNetworkReply::NoError)
                ++written;
            write(client, j + 1);
        });
    };
    for (int client = 0; client < state.range(0); ++client) {
        writers.push_back(std::make_unique<QNetworkAccessManager>());
        write(client, 0);
    }
    QNetworkAccessManager notifier;
    std::vector<double> ms;
    int n = 0;
    QElapsedTimer wall;
    wall.start();
    const int writtenBefore = written;
    for (auto _ : state) {
        const QString text = QStringLiteral("N%1").arg(n++);
        QNetworkRequest request(QUrl(board.Address + QStringLiteral("/api/notify")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const qint64 sent = board.Clock.nsecsElapsed();
        QNetworkReply* reply = notifier.post(request, QStringLiteral(R"({"text": "%1", "entry": "print", "exit": "print", "pause": 0})").arg(text).toUtf8());
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        if (!WaitFor([&] { return board.Shown.contains(text); }, 10000)) {
            state.SkipWithError("a notification was never shown");
            break;
        }
        const double elapsed = double(board.Shown.value(text) - sent) / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        // Let the interruption end before the next.
        state.PauseTiming();
        WaitFor([] { return false; }, 120);
        state.ResumeTiming();
    }
    state.counters["writes_per_s"] = double(written - writtenBefore) / (double(wall.nsecsElapsed()) / 1e9);
    running = false;
    Report(state, ms, "notify");
}
// The argument is the number of writers.
BENCHMARK(BoardNotify)->Arg(0)->Arg(20)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// A socket from 127.0.0.N to the board, not waiting on its answers.
int Attacker(quint16 port, int n)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7f000002 + n);
    sockaddr_in board {};
    board.sin_family = AF_INET;
    board.sin_port = htons(port);
    board.sin_addr.s_addr = htonl(0x7f000001);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::connect(fd, reinterpret_cast<sockaddr*>(&board), sizeof board);
    return fd;
}

void BoardUnderAttack(benchmark::State& state)
{
    QTemporaryDir dir;
    Board board(dir, QStringLiteral("attacked"), {});
    const quint16 port = quint16(QUrl(board.Address).port());
    std::atomic<bool> running { true };
    std::thread attacker([&] {
        if (state.range(0) == 0)
            return;
        const bool slow = state.range(0) == 1;
        std::vector<int> fds;
        for (int i = 0; i < (slow ? 200 : 8); ++i)
            fds.push_back(Attacker(port, i / 30));
        const QByteArray requests = ("GET /api/board HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n").repeated(100);
        while (running) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                const QByteArray bytes = slow ? QByteArray("a") : requests;
                if (::send(fds[i], bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) < 0 && errno != EAGAIN
                    && errno != ENOTCONN && errno != EINPROGRESS) {
                    ::close(fds[i]);
                    fds[i] = Attacker(port, int(i) / 30);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (const int fd : fds)
            ::close(fd);
    });
    WaitFor([] { return false; }, 1000);
    QNetworkAccessManager client;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = client.get(QNetworkRequest(QUrl(board.Address + QStringLiteral("/api/board"))));
        const bool answered = WaitFor([&] { return reply->isFinished(); }, 20000) && reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (!answered) {
            state.SkipWithError("the normal client was not answered");
            break;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ms.back() / 1000);
        state.PauseTiming();
        WaitFor([] { return false; }, 20);
        state.ResumeTiming();
    }
    running = false;
    attacker.join();
    Report(state, ms, "get");
}
BENCHMARK(BoardUnderAttack)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

void BoardFleet(benchmark::State& state)
{
    QTemporaryDir dir;
    const quint16 port = FreePort();
    QFile config(QDir(dir.path()).filePath(QStringLiteral("mosquitto.conf")));
    config.open(QIODevice::WriteOnly);
    config.write("listener " + QByteArray::number(port) + " 127.0.0.1\nallow_anonymous true\npersistence true\npersistence_location "
                 + dir.path().toUtf8() + "/\nuser root\n");
    config.close();
    QProcess broker;
    broker.start(QString::fromUtf8(MOSQUITTO_PROGRAM), { QStringLiteral("-c"), config.fileName() });
    WaitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(100);
    }, 10000);
    std::vector<std::unique_ptr<Board>> fleet;
    for (int i = 0; i < 20; ++i) {
        fleet.push_back(std::make_unique<Board>(dir, QStringLiteral("b%1").arg(i),
                                                QStringList { QStringLiteral("--mqtt"), QStringLiteral("127.0.0.1:%1").arg(port),
                                                              QStringLiteral("--group"), QStringLiteral("fleet") }));
    }
    // Each board online: its status retained.
    WaitFor([] { return false; }, 3000);
    std::vector<double> spread, last;
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("F%1").arg(n++);
        QProcess pub;
        const qint64 sent = fleet[0]->Clock.nsecsElapsed();
        pub.start(QString::fromUtf8(MOSQUITTO_PUB_PROGRAM),
                  { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port), QStringLiteral("-q"),
                    QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("panneau/fleet/notify"), QStringLiteral("-m"),
                    QStringLiteral(R"({"text": "%1", "entry": "print", "exit": "print", "pause": 0})").arg(text) });
        const bool all = WaitFor([&] {
            return std::all_of(fleet.begin(), fleet.end(), [&](const auto& b) { return b->Shown.contains(text); });
        }, 20000);
        pub.waitForFinished();
        if (!all) {
            state.SkipWithError("a board never showed the group's message");
            break;
        }
        // Every board's clock started within the same test, but at a
        // different moment: compare each to its own start.
        std::vector<double> at;
        for (std::size_t i = 0; i < fleet.size(); ++i) {
            const qint64 offset = fleet[i]->Clock.nsecsElapsed() - fleet[0]->Clock.nsecsElapsed();
            at.push_back(double(fleet[i]->Shown.value(text) - offset - sent) / 1e6);
        }
        const auto [first, lastShown] = std::minmax_element(at.begin(), at.end());
        spread.push_back(*lastShown - *first);
        last.push_back(*lastShown);
        state.SetIterationTime(*lastShown / 1000);
        state.PauseTiming();
        WaitFor([] { return false; }, 150);
        state.ResumeTiming();
    }
    Report(state, spread, "spread");
    Report(state, last, "last");
    fleet.clear();
    broker.terminate();
    broker.waitForFinished();
}
BENCHMARK(BoardFleet)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
