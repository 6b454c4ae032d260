// Runs a sign on a shown panel for a given number of frames (a million
// unless told otherwise): three zones with looping playlists that use
// every effect coming in and going out, a text source that changes each
// second, and motion reduced and restored along the way. The frames are
// stepped directly, the event loop turned every few frames so that
// drawing is presented, and the process's resident memory is watched.
//
//   panneau-sign-soak [frames [allowed growth in KiB]]
//
// Prints the resident size at checkpoints and fails when it grew by more
// than the allowance between frame 10 000 and the end.

#include <panneau/panneau.h>
#include <panneau/sign.h>

#include "residentmemory.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Panneau;

namespace {

constexpr long Baseline = 10000;
constexpr long EventsEvery = 100;
constexpr long ChangeEvery = 50000;

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long allowedGrowth = argc > 2 ? std::atol(argv[2]) : 256;

    QWidget window;
    auto* panel = new TPanneau(&window);
    panel->SetColCount(58);
    panel->SetRowCount(7);
    panel->SetColWidth(4);
    panel->SetRowHeight(4);
    panel->setValueColor(2, Panneau::ColorToQColor(0x00A5FF));
    window.resize(panel->Width(), panel->Height());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "panneau-sign-soak: the window never showed\n");
        return 2;
    }

    TSign sign(panel);
    sign.setZones({ QRect(0, 0, 30, 7), QRect(30, 0, 12, 7), QRect(42, 0, 16, 7) });
    long frame = 0;
    for (int kind = 0; kind < TSignEffect::count; ++kind) {
        TSignMessage m;
        m.setText(kind % 2 ? "PLATFORM 2 TO THE COAST" : "ON TIME");
        m.setEntry(TSignEffect::at(kind));
        m.setExit(TSignEffect::at((kind + 7) % TSignEffect::count));
        m.setPause(100);
        m.setValue(std::uint8_t(1 + kind % 2));
        sign.queue(0, m);
        m.setText(QString::number(kind));
        m.setEntry(TSignEffect::at((kind + 3) % TSignEffect::count));
        sign.queue(2, m);
    }
    TSignMessage clock;
    clock.setTextSource([&frame] { return QString::number(frame / 20); });
    clock.setPause(3000);
    clock.setEntry(TSignEffect::Dissolve);
    sign.queue(1, clock);

    long baseline = 0, highest = 0;
    for (frame = 1; frame <= frames; ++frame) {
        sign.step();
        if (frame % EventsEvery == 0)
            QCoreApplication::processEvents();
        if (frame % ChangeEvery == 0)
            sign.setReduceMotion(!sign.reduceMotion());
        if (frame < Baseline || frame % 1000 != 0)
            continue;
        const long resident = ResidentKiB();
        if (frame == Baseline)
            baseline = highest = resident;
        highest = std::max(highest, resident);
        if (frame == Baseline || frame % 100000 == 0 || frame == frames)
            std::printf("frame %8ld  resident %7ld KiB\n", frame, resident);
    }

    const long growth = highest - baseline;
    std::printf("resident from frame %ld to %ld: %ld KiB, highest %ld KiB, growth %ld KiB (allowed %ld)\n",
        Baseline, frames, baseline, highest, growth, allowedGrowth);
    return frames >= Baseline && growth <= allowedGrowth ? 0 : 1;
}
