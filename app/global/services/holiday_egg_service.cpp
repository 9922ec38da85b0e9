#include "global/services/holiday_egg_service.h"

#include "framework/clock.h"

#include <QDateTime>

bool HolidayEggService::isMorningSpecialTime()
{
    const QTime now = QDateTime::fromMSecsSinceEpoch(fw::Clock::instance().nowMs()).time();
    return now.hour() == 5 && (now.minute() == 20 || now.minute() == 21);
}
