#include "ui/Timer.h"

#include <QTimer>

TTimer::TTimer(QObject* parent) : QObject(parent), FTimer(new QTimer(this))
{
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { Fire(); });
    UpdateTimer();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool Value)
{
    // Re-enabling must not restart the period: a press that switches the
    // auto-scroll timer on again would otherwise keep postponing its tick.
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(int Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

bool TTimer::Running() const
{
    return FTimer->isActive();
}

void TTimer::UpdateTimer()
{
    FTimer->stop();
    // QTimer treats 0 as "whenever the event loop is idle"; here 0 means
    // never, and a negative period cannot be counted at all.
    if (FEnabled && FInterval > 0)
        FTimer->start(FInterval);
}

void TTimer::Fire()
{
    if (FOnTimer)
        FOnTimer(this);
}
