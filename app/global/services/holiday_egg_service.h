#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

/// Holiday surprises. No holiday table is built in yet, so no day has a holiday and no egg shows.
class HolidayEggService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit HolidayEggService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<bool> isEnabled{true};
    fw::Observable<bool> hasShownToday{false};
    fw::Observable<bool> isDebugMode{false};

    /// 05:20 or 05:21 local time.
    static bool isMorningSpecialTime();
    bool shouldShowEgg() const { return false; }
};
