/*
 * Runs a countdown as a chain of single-shot clock ticks and publishes its state through
 * observables and a signal. Each tick lowers the remaining time and arms the next one, until a
 * last tick at zero ends the timer and runs the callback. A generation number ties a pending tick
 * to the timer that armed it, so cancelling needs no handle to the tick.
 */
#include "modules/radio/services/radio_sleep_timer_service.h"

#include "framework/clock.h"
#include "framework/container.h"

RadioSleepTimerService::RadioSleepTimerService(QObject *parent) : QObject(parent)
{
}

RadioSleepTimerService *RadioSleepTimerService::to()
{
    return fw::Container::instance().tryFind<RadioSleepTimerService>();
}

void RadioSleepTimerService::startTimer(int minutes, std::function<void()> onComplete)
{
    // Must come first: it clears the very fields set below and raises the generation that the new
    // tick is armed with.
    cancelTimer();
    totalSeconds = minutes * 60;
    m_onComplete = std::move(onComplete);
    remainingSeconds.set(totalSeconds);
    isActive.set(true);
    _scheduleTick(m_generation);
}

void RadioSleepTimerService::cancelTimer()
{
    // A new generation makes the pending tick of the old timer do nothing.
    ++m_generation;
    m_onComplete = {};
    remainingSeconds.set(0);
    isActive.set(false);
    totalSeconds = 0;
}

void RadioSleepTimerService::_scheduleTick(quint64 generation)
{
    fw::Clock::instance().singleShot(tickMs, this, [this, generation] { _tick(generation); });
}

void RadioSleepTimerService::_tick(quint64 generation)
{
    if (generation != m_generation)
        return;
    // For one minute, tick 60 reaches 0 and emits the signal, and tick 61 comes here and
    // completes.
    if (remainingSeconds.value() < 1) {
        // Taken out before cancelTimer() clears it, and run after it, so that a callback may start
        // a new timer without having it reset.
        std::function<void()> done = std::move(m_onComplete);
        cancelTimer();
        if (done)
            done();
        return;
    }
    remainingSeconds.set(remainingSeconds.value() - 1);
    // Armed before the signal, so a slot that cancels the timer also makes this tick stale.
    _scheduleTick(generation);
    if (remainingSeconds.value() == 0)
        Q_EMIT countdownRanOut();
}

QString RadioSleepTimerService::formattedRemainingTime() const
{
    if (!isActive.value())
        return {};
    const int total = remainingSeconds.value();
    const int h = total / 3600;
    const int m = (total % 3600) / 60;
    const int s = total % 60;
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // 599 s gives "09:59", 7200 s gives "02:00:00".
    if (h == 0)
        return QString(two(m) + QLatin1Char(':') + two(s));
    return QString(two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s));
}

double RadioSleepTimerService::progress() const
{
    // Avoids a division by zero when no timer is set. With 450 of 600 s left the result is 0.25.
    if (totalSeconds == 0)
        return 0.0;
    return 1.0 - double(remainingSeconds.value()) / double(totalSeconds);
}

QString RadioSleepTimerService::getPresetName(int minutes)
{
    // Integer division: 90 minutes reads as one hour.
    if (minutes >= 60)
        return QStringLiteral("%1 小时").arg(minutes / 60);
    return QStringLiteral("%1 分钟").arg(minutes);
}

void RadioSleepTimerService::onClose()
{
    cancelTimer();
}
