// Runs the test window's tick a given number of times (a million unless
// told otherwise) and watches the process's resident memory. The ticks are
// called directly, as fast as they go, with the event loop turned every
// few ticks so that drawing is presented and repaints happen as they would
// on screen; directions and spot sizes change along the way.
//
//   panneau-soak [ticks [allowed growth in KiB]]
//
// Prints the resident size at checkpoints and fails when it grew by more
// than the allowance between tick 10 000 and the end.

#include "testform.h"

#include "residentmemory.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Panneau;

namespace {

constexpr long Baseline = 10000;
constexpr long EventsEvery = 100;
constexpr long ChangeEvery = 25000;

// The next change a user could make: a direction button or a spot size.
void ChangeSomething(TfrmTest* form, long step)
{
    switch (step % 6) {
    case 0: form->SpeedButton2Click(form->SpeedButton2); break;
    case 1: form->SpeedButton4Click(form->SpeedButton4); break;
    case 2: form->SpeedButton3Click(form->SpeedButton3); break;
    case 3: form->SpeedButton1Click(form->SpeedButton1); break;
    case 4: form->ScrollBar2->SetPosition(2 + step % 3); break;
    default: form->ScrollBar3->SetPosition(2 + step % 3); break;
    }
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long ticks = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long allowedGrowth = argc > 2 ? std::atol(argv[2]) : 256;

    auto* form = new TfrmTest(nullptr);
    form->Show();
    if (!QTest::qWaitForWindowExposed(form)) {
        std::fprintf(stderr, "panneau-soak: the window never showed\n");
        return 2;
    }
    // The soak ticks the form itself, so the timer must not add ticks.
    form->Timer->SetEnabled(false);

    long baseline = 0, highest = 0;
    for (long tick = 1; tick <= ticks; ++tick) {
        form->TimerTimer(form->Timer);
        if (tick % EventsEvery == 0)
            QCoreApplication::processEvents();
        if (tick % ChangeEvery == 0)
            ChangeSomething(form, tick / ChangeEvery);
        if (tick < Baseline || tick % 1000 != 0)
            continue;
        const long resident = ResidentKiB();
        if (tick == Baseline)
            baseline = highest = resident;
        highest = std::max(highest, resident);
        if (tick == Baseline || tick % 100000 == 0 || tick == ticks)
            std::printf("tick %8ld  resident %7ld KiB\n", tick, resident);
    }
    form->Destroy();
    QCoreApplication::processEvents();

    const long growth = highest - baseline;
    std::printf("resident from tick %ld to %ld: %ld KiB, highest %ld KiB, growth %ld KiB (allowed %ld)\n",
        Baseline, ticks, baseline, highest, growth, allowedGrowth);
    return ticks >= Baseline && growth <= allowedGrowth ? 0 : 1;
}
