#include <panneau/boarddriver.h>

#include <panneau/dispatch.h>

#include <QMetaObject>
#include <QVariant>

using namespace Panneau;

namespace {

// The board's property that names the driver holding it. The item's own
// marquee is made by libpanneau-quick and a sign by the program, each from
// its own copy of this code: the board's object is what both reach, and
// this name and yieldBoard() are all that two copies (even of different
// versions) need to agree on.
constexpr char DriverProperty[] = "_panneau_driver";

QObject* DriverOf(const QObject& board)
{
    return board.property(DriverProperty).value<QObject*>();
}

}

TBoardDriver::TBoardDriver(std::unique_ptr<TMatrixBoard> board, const char* yieldWarning, QObject* parent)
    : QObject(parent)
    , FTarget(std::move(board))
    , FYieldWarning(yieldWarning)
{
    FSteady.start();
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, [this] { timerFired(); });
    QObject* identity = FTarget->identity();
    if (identity)
        connect(identity, &QObject::destroyed, this, [this] { boardDestroyed(); });
    // A free board shows the driver's own bytes from the start; one that
    // another driver holds is left to it until this one is started.
    if (!identity || !DriverOf(*identity))
        claim();
}

TBoardDriver::~TBoardDriver()
{
    // Derived destructors have released the board already; this is for a
    // driver that failed while it was being made.
    if (QObject* board = FTarget->identity(); FHolds && board && DriverOf(*board) == this)
        board->setProperty(DriverProperty, QVariant());
}

void TBoardDriver::claim()
{
    FHolds = true;
    QObject* board = FTarget->identity();
    if (!board)
        return;
    QObject* previous = DriverOf(*board);
    if (previous == this)
        return;
    board->setProperty(DriverProperty, QVariant::fromValue<QObject*>(this));
    if (previous)
        QMetaObject::invokeMethod(previous, "yieldBoard", Qt::DirectConnection);
}

void TBoardDriver::takeBoard()
{
    if (FHolds)
        return;
    claim();
    showOnBoard();
}

void TBoardDriver::releaseBoard()
{
    FTarget->onResized(nullptr);
    if (!FHolds)
        return;
    FHolds = false;
    if (QObject* board = FTarget->identity(); board && DriverOf(*board) == this)
        board->setProperty(DriverProperty, QVariant());
    FTarget->showText(QString());
    FTarget->bindMatrix(nullptr, 0, 0);
}

void TBoardDriver::yieldBoard()
{
    FHolds = false;
    if (!FRunning)
        return;
    qWarning("%s", FYieldWarning);
    SafeDispatch([this] { stop(); });
}

void TBoardDriver::boardDestroyed()
{
    FHolds = false;
    SafeDispatch([this] { stop(); });
}

void TBoardDriver::start()
{
    if (FRunning)
        return;
    takeBoard();
    FRunning = true;
    runStarted();
    emit runningChanged(true);
}

void TBoardDriver::stop()
{
    if (!FRunning)
        return;
    FRunning = false;
    FTimer.stop();
    emit runningChanged(false);
}

void TBoardDriver::setClock(TClock millisecondsNow)
{
    FClock = std::move(millisecondsNow);
    clockSet();
}

void TBoardDriver::report(const QString& message)
{
    SafeDispatch([&] { emit errorOccurred(message); });
}

void TBoardDriver::fail(const QString& message)
{
    SafeDispatch([this] { stop(); });
    report(message);
}
