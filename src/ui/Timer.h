#pragma once
// A timer in the manner the widgets expect: Enabled, Interval, OnTimer.
//
// - An Interval of 0 (or less) never fires, even while Enabled.
// - Enabling a timer that is already enabled leaves its running period alone.
// - A new Interval on a running timer restarts the period with the new length.

#include "ui/Controls.h"

#include <QObject>

class QTimer;

class TTimer : public QObject, public TObject {
public:
    explicit TTimer(QObject* parent = nullptr);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    int Interval() const { return FInterval; }
    void SetInterval(int Value);

    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value) { FOnTimer = std::move(Value); }

    // True while a period is counting down, that is, the timer will fire.
    bool Running() const;

private:
    void UpdateTimer();
    void Fire();

    QTimer* FTimer;   // child object, destroyed with this one
    bool FEnabled = true;
    int FInterval = 1000;
    TNotifyEvent FOnTimer;
};
