#pragma once

#include <panneau/component.h>
#include <panneau/events.h>

#include <QObject>
#include <QTimer>

namespace Panneau {

// Calls OnTimer every Interval milliseconds while it is enabled and has a
// handler. Ticks come from the event loop, never before it runs.
class TTimer : public QObject, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(TNotifyEvent OnTimer READ GetOnTimer WRITE SetOnTimer)

public:
    Q_INVOKABLE explicit TTimer(TComponent* owner = nullptr);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // A new interval stops the timer and arms it again, so the next tick
    // comes one full new interval later; 0 stops it.
    int Interval() const { return FInterval; }
    void SetInterval(int interval);
    TNotifyEvent GetOnTimer() const { return OnTimer; }
    void SetOnTimer(const TNotifyEvent& handler);

    // Whether ticks are coming, and in how many milliseconds the next one
    // is due (-1 while none is).
    bool IsArmed() const { return FTimer.isActive(); }
    int RemainingTime() const { return FTimer.remainingTime(); }

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();

    QTimer FTimer;
    bool FEnabled { true };
    int FInterval { 1000 };
};

}
