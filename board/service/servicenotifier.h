#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QSocketNotifier;

// The board as a systemd service of Type=notify, through libsystemd: it
// says READY=1 once it listens, pings the watchdog from the event loop at
// half the interval that systemd asks for (so that a loop that hangs
// sends none, and systemd restarts the board), and says STOPPING=1 when
// the application quits. Under systemd (NOTIFY_SOCKET set) SIGTERM quits
// the event loop, so that the board ends as it would from within; without
// systemd nothing is sent and no signal is caught.
class TServiceNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive CONSTANT)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    explicit TServiceNotifier(QObject* parent = nullptr);
    ~TServiceNotifier() override;

    // Whether a service manager listens (NOTIFY_SOCKET is set).
    bool isActive() const { return FActive; }
    bool isReady() const { return FReady; }
    // Half the watchdog's interval when systemd asks for pings, else zero.
    std::chrono::milliseconds pingInterval() const;

public slots:
    // READY=1 with `status` as the service's status line; the watchdog's
    // pings start.
    void notifyReady(const QString& status);
    // STOPPING=1; the pings end.
    void notifyStopping();

signals:
    void readyChanged();
    void errorOccurred(const QString& error);

private:
    void ping();
    void send(const QByteArray& state);
    void catchTerminate();

    bool FActive { false };
    bool FReady { false };
    bool FStopping { false };
    QTimer FWatchdog;
    std::unique_ptr<QSocketNotifier> FTerminate;
};
