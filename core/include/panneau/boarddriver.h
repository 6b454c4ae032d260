#pragma once

#include <panneau/matrixboard.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// What drives a board, a marquee or a sign: it owns the board it was
// given, holds it against other drivers, runs a precise timer and a clock,
// and reports failures.
//
// A board shows one driver's matrix at a time. A driver takes a board
// that no other one holds when it is made, and takes a board that another
// holds only when it is started or makes a frame; the other then lets go
// and, if it was running, stops with a warning. A driver whose board is
// destroyed stops as well. The claim is written on the board's own object
// (TMatrixBoard::identity), so it holds whichever library made each
// driver; boards without such an object are never shared.
class TBoardDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    using TClock = std::function<qint64()>;

    // Unbinding the matrix is the derived driver's part (releaseBoard),
    // done while its matrix still exists.
    ~TBoardDriver() override;

    bool isRunning() const { return FRunning; }
    // The clock, in milliseconds, that motion follows; null (the default)
    // is a steady clock started with the driver. For tests, and for
    // programs that keep several boards in step.
    void setClock(TClock millisecondsNow);

public slots:
    // Takes the board and starts the timer; a driver that is running
    // already is left as it is.
    void start();
    void stop();
    void setRunning(bool value) { value ? start() : stop(); }

signals:
    void runningChanged(bool running);
    // Something failed; the message says what.
    void errorOccurred(const QString& message);

protected:
    // `yieldWarning` is what the driver says when another takes its board
    // while it runs.
    TBoardDriver(std::unique_ptr<TMatrixBoard> target, const char* yieldWarning, QObject* parent);

    TMatrixBoard& target() const { return *FTarget; }
    QTimer& timer() { return FTimer; }
    const QTimer& timer() const { return FTimer; }

    // Whether the driver's matrix may be bound to the board now.
    bool holdsBoard() const { return FHolds; }
    // Takes the board from whatever drives it and shows the driver's
    // matrix on it (showOnBoard).
    void takeBoard();
    // Lets the board go, unbinding the matrix and its text, if the driver
    // holds it; derived destructors call it while their matrix exists.
    void releaseBoard();

    // The clock set, or the steady one.
    qint64 now() const { return FClock ? FClock() : FSteady.elapsed(); }
    // The steady clock alone, which a set clock does not replace.
    qint64 steadyNow() const { return FSteady.elapsed(); }

    // Sends errorOccurred(); what its handlers throw goes to the
    // application's error handler, not into the event loop.
    void report(const QString& message);
    // A frame that failed: the driver stops and says why.
    void fail(const QString& message);

    // Binds the driver's matrix and shows its text on the board just
    // taken.
    virtual void showOnBoard() = 0;
    // The timer's tick.
    virtual void timerFired() = 0;
    // Called by start() once the driver runs, before runningChanged().
    virtual void runStarted() {}
    // Called once a new clock is set.
    virtual void clockSet() {}

private slots:
    // Another driver took the board: this one lets go and stops. Called by
    // name, so that a driver of another copy of this code reaches it.
    void yieldBoard();

private:
    void claim();
    void boardDestroyed();

    std::unique_ptr<TMatrixBoard> FTarget;
    const char* FYieldWarning;
    bool FHolds { false };
    bool FRunning { false };
    QTimer FTimer;
    QElapsedTimer FSteady;
    TClock FClock;
};
