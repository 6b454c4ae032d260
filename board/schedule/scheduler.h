#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

class TBoard;

// Switches what the schedule's periods switch as they start and end: a
// preset and a look as a period starts, the board off for the time of an
// `off` period (and on again as it ends, unless another holds). The
// brightness needs nothing of it: the board reads it from the schedule
// at each moment. A period that cannot be computed on a day (the sun
// neither rises nor sets there: midnight sun, polar night) is skipped
// that day, and said once.
class TScheduler : public QObject
{
    Q_OBJECT
public:
    explicit TScheduler(TBoard& board, QObject* parent = nullptr);

    // Takes the periods that hold now, as if each had just started, then
    // looks every `intervalMs` on the board's clock.
    void start(int intervalMs = 1000);
    // Looks at the board's clock now: what started and ended since.
    void check();

signals:
    void errorOccurred(const QString& message);

private:
    TBoard& FBoard;
    QSet<int> FActive;
    QSet<int> FSaidPolar;
    QTimer FTimer;
};
