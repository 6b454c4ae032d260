#include <panneau/timer.h>

#include <panneau/dispatch.h>

namespace Panneau {

TTimer::TTimer(TComponent* owner)
    : TComponent(owner)
{
    // Coarse timers may drift by a twentieth of their interval; a banner
    // that steps unevenly shows it, so every tick is asked for on time.
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, [this] { Timer(); });
}

void TTimer::SetEnabled(bool enabled)
{
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(int interval)
{
    if (FInterval == interval)
        return;
    FInterval = interval;
    UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& handler)
{
    OnTimer = handler;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    FTimer.stop();
    if (FEnabled && FInterval > 0 && OnTimer)
        FTimer.start(FInterval);
}

void TTimer::Timer()
{
    SafeDispatch([this] { if (OnTimer) OnTimer(this); });
}

}
