#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>
#include <QString>

#include <functional>

/// The radio's sleep timer: a countdown in whole seconds on fw::Clock. It survives leaving the
/// radio page; the radio controller of the visit watches it and stops a playing station.
class RadioSleepTimerService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 tickMs = 1000;

    explicit RadioSleepTimerService(QObject *parent = nullptr);

    static RadioSleepTimerService *to();

    /// Starts a countdown of `minutes`, replacing a running one; `onComplete` runs one tick after
    /// the countdown reached 0, when the timer ends itself.
    void startTimer(int minutes, std::function<void()> onComplete);
    void cancelTimer();
    /// "09:59", "02:00:00"; empty while no timer runs.
    QString formattedRemainingTime() const;
    /// Elapsed share, 0 to 1; 0 without a timer.
    double progress() const;
    /// "10 分钟", "1 小时" (whole hours from 60 minutes on).
    static QString getPresetName(int minutes);
    void onClose() override;

    fw::Observable<int> remainingSeconds{ 0 };
    fw::Observable<bool> isActive{ false };
    int totalSeconds = 0;

Q_SIGNALS:
    /// A tick brought the countdown to 0 (cancelling or replacing a timer is no expiry).
    void countdownRanOut();

private:
    void _scheduleTick(quint64 generation);
    void _tick(quint64 generation);

    quint64 m_generation = 0;
    std::function<void()> m_onComplete;
};
