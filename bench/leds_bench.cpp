// Real LEDs: one frame of a 128 x 64 board (8 192 LEDs, 24 576 bytes: 18
// DDP packets, 49 E1.31 universes, 49 ArtDmx) made and sent by
// TPixelOutput, as its timer does (the board's spots along a serpentine
// strand, the frame shaped, encoded and written to a UDP socket), against
// the floor: the same datagrams, prebuilt, written by the same socket
// calls. The ratio of the two is the figure; the receiver on loopback
// reads nothing, so the kernel drops what its buffer cannot hold, as it
// would for a slow controller.
//
//   panneau-leds-bench [--benchmark_repetitions=…]

#include <panneau/artnet.h>
#include <panneau/ddp.h>
#include <panneau/e131.h>
#include <panneau/ledframe.h>
#include <panneau/panelstate.h>
#include <panneau/pixeloutput.h>
#include <panneau/strandlayout.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QUdpSocket>

#include <vector>

using namespace Panneau::Leds;

namespace {

constexpr int Cols = 128;
constexpr int Rows = 64;

class Board final : public QObject, public TPanelState
{
public:
    Board()
        : Bytes(std::size_t(Cols) * Rows)
    {
        SetDefaultColors();
        SetColCount(Cols);
        SetRowCount(Rows);
        setValueColor(2, QColor(0, 200, 90));
        for (std::size_t i = 0; i < Bytes.size(); ++i)
            Bytes[i] = std::uint8_t(i * 7 % 3);
        BindData(Bytes.data(), Cols, Rows);
    }
    std::vector<std::uint8_t> Bytes;

protected:
    void TakeWidth(int) override {}
    void TakeHeight(int) override {}
    void Redraw() override {}
    void Announce(TPanelChange) override {}
    double HostWidth() const override { return Cols * ColWidth(); }
    double HostHeight() const override { return Rows * RowHeight(); }
};

Protocol ProtocolOf(const benchmark::State& state)
{
    return Protocol(state.range(0));
}

void SetName(benchmark::State& state, const char* what)
{
    static const char* names[] = { "ddp", "e131", "artnet" };
    state.SetLabel(std::string(what) + "/" + names[state.range(0)]);
}

void BM_Output(benchmark::State& state)
{
    Board board;
    QUdpSocket receiver;
    receiver.bind(QHostAddress::LocalHost, 0);
    TPixelOutput output(&board);
    output.setProtocol(ProtocolOf(state));
    output.setHost(QStringLiteral("127.0.0.1"));
    output.setPort(receiver.localPort());
    output.setStartCorner(StartCorner::BottomLeft);
    output.setSerpentine(true);
    output.setColorOrder(ColorOrder::GRB);
    output.setGamma(2.2);
    output.setEnabled(false); // the benchmark is the timer
    output.setEnabled(true);
    for (auto _ : state) {
        // A changed spot, so that every sample makes and sends a frame.
        board.Bytes[0] ^= 1;
        output.sample();
    }
    if (output.framesSkipped() > 0)
        state.SkipWithError("frames were skipped");
    SetName(state, "output");
}

void BM_Floor(benchmark::State& state)
{
    Board board;
    QUdpSocket receiver;
    receiver.bind(QHostAddress::LocalHost, 0);
    FrameOptions options;
    options.colorOrder = ColorOrder::GRB;
    options.gamma = 2.2;
    const QByteArray frame = shapeFrame(spotColors(board, strandSpots({ QRect(0, 0, Cols, Rows), StartCorner::BottomLeft,
                                                                         StrandDirection::Rows, true })),
                                        options);
    QList<QByteArray> datagrams;
    switch (ProtocolOf(state)) {
    case Protocol::Ddp:
        datagrams = Ddp::datagrams(frame, 1);
        break;
    case Protocol::E131:
        datagrams = E131::frameDatagrams({ QUuid::createUuid(), QStringLiteral("bench"), 100, 0 }, 1, 510, frame, 0);
        break;
    case Protocol::ArtNet:
        datagrams = ArtNet::frameDatagrams(1, 510, frame, 1, false);
        break;
    }
    QUdpSocket socket;
    const QHostAddress to(QHostAddress::LocalHost);
    for (auto _ : state) {
        for (const QByteArray& d : std::as_const(datagrams))
            socket.writeDatagram(d, to, receiver.localPort());
    }
    state.counters["datagrams"] = double(datagrams.size());
    SetName(state, "floor");
}

}

BENCHMARK(BM_Output)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
