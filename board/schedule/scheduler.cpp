/*
 * Compares the periods that hold now with those that held at the last look, and acts on the board
 * only where the two differ. Periods are known by their index in the schedule, both for this and
 * for the polar notice. Presets and looks are switched first, the power last.
 */
#include "scheduler.h"

#include "board.h"

TScheduler::TScheduler(TBoard& board, QObject* parent)
    : QObject(parent)
    , FBoard(board)
{
    connect(&FTimer, &QTimer::timeout, this, &TScheduler::check);
}

void TScheduler::start(int intervalMs)
{
    // With nothing marked as active, the check that follows treats each period that holds as newly
    // started.
    FActive.clear();
    check();
    FTimer.start(intervalMs);
}

void TScheduler::check()
{
    const QList<TSchedulePeriod>& schedule = FBoard.file().schedule;
    const QDateTime now = FBoard.now();
    QSet<int> active;
    for (int i = 0; i < schedule.size(); ++i) {
        bool polar = false;
        if (Schedule::holds(schedule[i], now, FBoard.file().location, &polar))
            active.insert(i);
        if (polar && !FSaidPolar.contains(i)) {
            FSaidPolar.insert(i);
            const QString message = QStringLiteral("schedule[%1]: the sun neither rises nor sets at the board's location on %2; "
                                                   "the period is skipped on such days")
                                        .arg(i)
                                        .arg(now.date().toString(Qt::ISODate));
            qWarning("panneau-board: %s", qPrintable(message));
            emit errorOccurred(message);
        }
    }
    // In the schedule's order, so that the last period that starts wins.
    bool offBefore = false;
    bool offNow = false;
    for (int i = 0; i < schedule.size(); ++i) {
        // Taken over all periods together, so one `off` period handing over to another leaves the
        // power alone.
        offBefore = offBefore || (FActive.contains(i) && schedule[i].off);
        offNow = offNow || (active.contains(i) && schedule[i].off);
    }
    for (int i = 0; i < schedule.size(); ++i) {
        if (!active.contains(i) || FActive.contains(i))
            continue;
        const TSchedulePeriod& period = schedule[i];
        if (!period.preset.isEmpty())
            FBoard.switchPreset(period.preset, nullptr);
        if (period.look)
            FBoard.setLook(*period.look, nullptr);
    }
    // Acts only on a change, so a power switch made by other means during a period is not undone
    // at the next look.
    if (offNow && !offBefore)
        FBoard.setPower(false, nullptr);
    else if (offBefore && !offNow)
        FBoard.setPower(true, nullptr);
    FActive = active;
}
