// panneau-board driving real LEDs, timed from outside: a 256 x 128 board
// (32 768 LEDs, 69 DDP packets a frame) scrolling a text in its top zone,
// its DDP output sampling it 60 times a second for a display on loopback,
// while 20 HTTP clients write to the bottom zone's playlist (with
// --max-writes-per-second 0). The sign makes a new frame every 50 ms, so
// about 20 of the 60 samples a second find a frame to send.
//
// BoardLedsRate: over the run (60 s unless PANNEAU_LEDS_SECONDS says
// otherwise), the frames the output sent, the share sent more than one
// interval after their time and the latest, in intervals, from the
// board's own figures (GET /api/board), and the frames the display showed.
// BoardLedsNotify: from a POST /api/notify, in green, to the first DDP
// frame that shows green; the median and p99 in frame intervals.
//
//   panneau-board-leds-bench [--benchmark_filter=…]

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Fps = 60;
constexpr double IntervalMs = 1000.0 / Fps;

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

// A DDP display: frames by their push packets, and when the first frame
// with a green pixel came.
class Display
{
public:
    Display()
    {
        FSocket.bind(QHostAddress::LocalHost, 0);
        FSocket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8 << 20);
        QObject::connect(&FSocket, &QUdpSocket::readyRead, [this] { Read(); });
        Clock.start();
    }
    quint16 Port() const { return FSocket.localPort(); }
    void Read()
    {
        while (FSocket.hasPendingDatagrams()) {
            QByteArray d(int(FSocket.pendingDatagramSize()), '\0');
            FSocket.readDatagram(d.data(), d.size());
            if (d.size() < 10)
                continue;
            for (int i = 10; i + 2 < d.size(); i += 3) {
                if (d[i] == 0 && static_cast<unsigned char>(d[i + 1]) == 255 && d[i + 2] == 0)
                    FGreen = true;
            }
            if (d[0] & 0x01) {
                ++Frames;
                if (FGreen && GreenAt < 0)
                    GreenAt = Clock.nsecsElapsed();
                if (!FGreen)
                    Dark = true;
                FGreen = false;
            }
        }
    }
    QElapsedTimer Clock;
    qint64 Frames { 0 };
    qint64 GreenAt { -1 };
    // A frame without green came since the mark was last cleared.
    bool Dark { false };

private:
    QUdpSocket FSocket;
    bool FGreen { false };
};

class Board
{
public:
    Board(const QTemporaryDir& dir, quint16 displayPort)
    {
        const QByteArray file = QStringLiteral(R"({"width": 256, "height": 128, "spot": {"width": 2, "height": 2},
            "look": {"spot": "#ff8000", "values": {"2": "#00ff00"}},
            "zones": [{"name": "top", "height": 64}, {"name": "main", "y": 64}],
            "playlists": {"top": [{"text": "REAL LEDS AT SIXTY FRAMES A SECOND", "speed": 40}]},
            "outputs": [{"name": "wall", "protocol": "ddp", "host": "127.0.0.1", "port": %1, "fps": %2}]})")
                                    .arg(displayPort)
                                    .arg(Fps)
                                    .toUtf8();
        QFile out(QDir(dir.path()).filePath(QStringLiteral("board.json")));
        out.open(QIODevice::WriteOnly);
        out.write(file);
        out.close();
        const QString program = qEnvironmentVariableIsSet("PANNEAU_BOARD") ? qEnvironmentVariable("PANNEAU_BOARD")
                                                                            : QString::fromUtf8(PANNEAU_BOARD_PROGRAM);
        FProcess.start(program, { QStringLiteral("--board"), out.fileName(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                  QStringLiteral("--state"), QDir(dir.path()).filePath(QStringLiteral("state.json")),
                                  QStringLiteral("--max-writes-per-second"), QStringLiteral("0") });
        FProcess.waitForStarted();
        QDeadlineTimer deadline(20000);
        while (!FProcess.canReadLine() && !deadline.hasExpired())
            FProcess.waitForReadyRead(100);
        Address = QString::fromUtf8(FProcess.readLine()).trimmed();
    }
    ~Board()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    QJsonObject Output()
    {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(Address + QStringLiteral("/api/board"))));
        WaitFor([&] { return reply->isFinished(); }, 10000);
        const QJsonObject board = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return board[QStringLiteral("outputs")].toArray().first().toObject();
    }
    QString Address;

private:
    QProcess FProcess;
};

// 20 writers, each adding a message and taking away the one before, as
// long as they run.
class Writers
{
public:
    Writers(const QString& address, int count)
        : FAddress(address)
    {
        for (int client = 0; client < count; ++client) {
            FManagers.push_back(std::make_unique<QNetworkAccessManager>());
            Write(client, 0);
        }
    }
    ~Writers() { FRunning = false; }
    int Written { 0 };

private:
    void Write(int client, int j)
    {
        if (!FRunning)
            return;
        QNetworkAccessManager& manager = *FManagers[std::size_t(client)];
        const QString id = QStringLiteral("w%1-%2").arg(client).arg(j);
        QNetworkRequest add(QUrl(FAddress + QStringLiteral("/api/zones/main/messages")));
        add.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = j % 2 == 0
            ? manager.post(add, QStringLiteral(R"({"text": "%1", "id": "%1"})").arg(id).toUtf8())
            : manager.deleteResource(QNetworkRequest(QUrl(FAddress + QStringLiteral("/api/zones/main/messages/w%1-%2").arg(client).arg(j - 1))));
        QObject::connect(reply, &QNetworkReply::finished, [this, reply, client, j] {
            reply->deleteLater();
            if (!FRunning)
                return;
            if (reply->error() == QNetworkReply::NoError)
                ++Written;
            Write(client, j + 1);
        });
    }
    QString FAddress;
    bool FRunning { true };
    std::vector<std::unique_ptr<QNetworkAccessManager>> FManagers;
};

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(p * double(samples.size() - 1) + 0.5))];
}

void BoardLedsRate(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIsSet("PANNEAU_LEDS_SECONDS") ? qEnvironmentVariableIntValue("PANNEAU_LEDS_SECONDS") : 60;
    QTemporaryDir dir;
    Display display;
    Board board(dir, display.Port());
    for (auto _ : state) {
        // The start-up's frames are not the run's.
        WaitFor([] { return false; }, 2000);
        const QJsonObject before = board.Output();
        const qint64 framesBefore = display.Frames;
        Writers writers(board.Address, 20);
        WaitFor([] { return false; }, seconds * 1000);
        const int written = writers.Written;
        const QJsonObject after = board.Output();
        const double sent = after[QStringLiteral("framesSent")].toDouble() - before[QStringLiteral("framesSent")].toDouble();
        const double late = after[QStringLiteral("framesLate")].toDouble() - before[QStringLiteral("framesLate")].toDouble();
        state.counters["frames_sent"] = sent;
        state.counters["frames_shown"] = double(display.Frames - framesBefore);
        state.counters["late_pct"] = sent > 0 ? 100.0 * late / sent : 0;
        // Over the whole life of the output, start-up included.
        state.counters["latest_intervals"] = after[QStringLiteral("maxLatenessMs")].toDouble() / IntervalMs;
        state.counters["skipped"] = after[QStringLiteral("framesSkipped")].toDouble();
        state.counters["writes_per_s"] = written / double(seconds);
    }
}
BENCHMARK(BoardLedsRate)->Iterations(1)->Unit(benchmark::kSecond);

void BoardLedsNotify(benchmark::State& state)
{
    QTemporaryDir dir;
    Display display;
    Board board(dir, display.Port());
    Writers writers(board.Address, 20);
    QNetworkAccessManager notifier;
    std::vector<double> intervals;
    int n = 0;
    for (auto _ : state) {
        // Green gone from the board first: the notification before ended.
        display.Dark = false;
        if (!WaitFor([&] { return display.Dark; }, 10000)) {
            state.SkipWithError("the board stayed green");
            break;
        }
        display.GreenAt = -1;
        QNetworkRequest request(QUrl(board.Address + QStringLiteral("/api/notify")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const qint64 sent = display.Clock.nsecsElapsed();
        QNetworkReply* reply = notifier.post(
            request, QStringLiteral(R"({"text": "N%1", "value": 2, "entry": "print", "exit": "print", "pause": 0})").arg(n++).toUtf8());
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        if (!WaitFor([&] { return display.GreenAt >= 0; }, 10000)) {
            state.SkipWithError("no DDP frame showed the notification");
            break;
        }
        const double ms = double(display.GreenAt - sent) / 1e6;
        intervals.push_back(ms / IntervalMs);
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        WaitFor([] { return false; }, 150);
        state.ResumeTiming();
    }
    state.counters["notify_p50_intervals"] = Percentile(intervals, 0.5);
    state.counters["notify_p99_intervals"] = Percentile(intervals, 0.99);
}
BENCHMARK(BoardLedsNotify)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
