// panneau-board showing a stream, timed from outside: a 64 x 64 board
// whose input takes DDP on loopback, 40 frames a second for 60 s (unless
// PANNEAU_INPUT_SECONDS says otherwise), and whose DDP output, sampling
// the board 240 times a second, tells this program what the board shows.
// Each frame carries its number in its first two pixels (colours of the
// board's cube palette, so that they come back as they went); a frame is
// shown when the output first carries its number.
//
// Reported: frames sent, shown and lost, and the latency from the first
// datagram of a frame to the output datagram that carries it, as the
// median, p99 and max, in milliseconds and in frame intervals. The
// output's own sampling adds up to one 240th of a second.
//
//   panneau-board-input-bench

#include <panneau/ddp.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Side = 64;
constexpr int Fps = 40;

int Level(int channel, int levels)
{
    return (channel * (levels - 1) + 127) / 255;
}

QByteArray CubeColour(int value)
{
    const char rgb[] = { char((value >> 5) * 255 / 7), char(((value >> 2) & 7) * 255 / 7), char((value & 3) * 255 / 3) };
    return QByteArray(rgb, 3);
}

int CubeValue(const uchar* rgb)
{
    return Level(rgb[0], 8) << 5 | Level(rgb[1], 8) << 2 | Level(rgb[2], 4);
}

// Frame n: its number in base 255 (values 1 to 255) in pixels 0 and 1,
// and a picture that changes every frame.
QByteArray FrameOf(int n)
{
    QByteArray frame;
    frame.reserve(Side * Side * 3);
    frame += CubeColour(1 + n % 255);
    frame += CubeColour(1 + n / 255 % 255);
    for (int i = 2; i < Side * Side; ++i)
        frame += CubeColour(1 + (i * 13 + n * 7) % 255);
    return frame;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("PANNEAU_INPUT_SECONDS") ? qEnvironmentVariableIntValue("PANNEAU_INPUT_SECONDS") : 60;
    QTemporaryDir folder;
    QUdpSocket display;
    display.bind(QHostAddress::LocalHost, 0);
    display.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 20);
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    const quint16 inputPort = probe.localPort();
    probe.close();

    const QJsonObject board { { "width", Side }, { "height", Side }, { "spot", QJsonObject { { "width", 2 }, { "height", 2 } } },
                              { "look", QJsonObject { { "palette", "cube" } } },
                              { "inputs", QJsonArray { QJsonObject { { "protocol", "ddp" }, { "port", inputPort } } } },
                              { "outputs", QJsonArray { QJsonObject { { "protocol", "ddp" }, { "host", "127.0.0.1" },
                                                                      { "port", display.localPort() }, { "fps", 240 } } } } };
    QFile file(folder.filePath("board.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(board).toJson());
    file.close();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList env = QProcess::systemEnvironment();
    env << "QT_QPA_PLATFORM=offscreen" << "QT_QUICK_BACKEND=software";
    program.setEnvironment(env);
    program.start(PANNEAU_BOARD_PROGRAM, { "--board", file.fileName(), "--state", folder.filePath("state.json"),
                                           "--listen", "127.0.0.1:0" });
    if (!program.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the board did not start\n");
        return 1;
    }
    // The board takes datagrams once its event loop runs; a second is plenty.
    QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    app.exec();

    QUdpSocket sender;
    QElapsedTimer clock;
    clock.start();
    const int total = seconds * Fps;
    std::vector<qint64> sentAt(std::size_t(total), -1), shownAt(std::size_t(total), -1);
    QByteArray pending(Side * Side * 3, '\0');
    int next = 0;

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Frames keep to a grid from the start, late ticks catching up.
        while (next < total && clock.elapsed() >= qint64(next) * 1000 / Fps) {
            sentAt[std::size_t(next)] = clock.nsecsElapsed();
            for (const QByteArray& d : Panneau::Leds::Ddp::datagrams(FrameOf(next), Panneau::Leds::Ddp::nextSequence(next % 15)))
                sender.writeDatagram(d, QHostAddress::LocalHost, inputPort);
            ++next;
        }
        if (next >= total)
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
    });
    QObject::connect(&display, &QUdpSocket::readyRead, [&] {
        while (display.hasPendingDatagrams()) {
            const QByteArray d = display.receiveDatagram(2048).data();
            if (d.size() < 10)
                continue;
            const auto* h = reinterpret_cast<const uchar*>(d.constData());
            const int offset = int(h[4]) << 24 | h[5] << 16 | h[6] << 8 | h[7];
            if (offset == 0 && d.size() >= 16) {
                const int n = (CubeValue(h + 10) - 1) + 255 * (CubeValue(h + 13) - 1);
                if (n >= 0 && n < total && sentAt[std::size_t(n)] >= 0 && shownAt[std::size_t(n)] < 0)
                    shownAt[std::size_t(n)] = clock.nsecsElapsed();
            }
        }
    });
    // What the output sent while the board started: read, so that the
    // socket tells of the next datagrams again.
    while (display.hasPendingDatagrams())
        display.receiveDatagram(2048);
    tick.start(1);
    app.exec();

    std::vector<double> latencies;
    int lost = 0;
    for (int n = 0; n < total; ++n) {
        if (shownAt[std::size_t(n)] < 0)
            ++lost;
        else
            latencies.push_back(double(shownAt[std::size_t(n)] - sentAt[std::size_t(n)]) / 1e6);
    }
    const double interval = 1000.0 / Fps;
    const auto share = [&](double bound) {
        return latencies.empty() ? 0.0 : 100.0 * double(std::count_if(latencies.begin(), latencies.end(), [&](double l) { return l <= bound; })) / double(total);
    };
    std::printf("frames sent %d, shown %zu, lost %d\n", total, latencies.size(), lost);
    std::printf("latency ms: median %.2f, p99 %.2f, max %.2f\n", Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    std::printf("in frame intervals (%.0f ms): median %.2f, p99 %.2f, max %.2f\n", interval, Percentile(latencies, 0.5) / interval,
                Percentile(latencies, 0.99) / interval,
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()) / interval);
    std::printf("shown within one interval %.2f %%, within two %.2f %%\n", share(interval), share(2 * interval));
    program.kill();
    program.waitForFinished();
    return lost == 0 ? 0 : 1;
}
