#pragma once

#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/holiday_egg_service.h"
#include "global/user_manager.h"
#include "support/app_harness.h"
#include "support/app_services.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace testsupport {

/// The holiday greetings' setting, shared by the service's tests and the banner's: a fresh data
/// folder with an open preferences store, a manual clock in China's time (UTC+8) and seeded
/// effects, so every draw of the falling hearts and snow repeats.
class HolidayHarness : public AppHarness {
protected:
    void SetUp() override
    {
        useManualClock(1'750'000'000'000).setUtcOffsetSeconds(8 * 3600);
        useFreshDataRoot(false);
        store = &startPrefs();
        UserManager::resetInstance();
        EffectRandom::setTestSeed(20250520u);
        atTearDown([] {
            EffectRandom::setTestSeed(std::nullopt);
            auto &container = fw::Container::instance();
            container.remove<HolidayEggService>({}, true);
            container.remove<SpService>({}, true);
            UserManager::resetInstance();
        });
    }

    void setLocal(const QDate &date, const QTime &time = QTime(12, 0))
    {
        clock->clock.setNowMs(clock->clock.localDateTime(date, time).toMSecsSinceEpoch());
    }

    /// A service as start-up makes it on `date`: registered, so its initialisation has run. Without
    /// `startDate` it reads the signed-in user (nobody, in a fresh data folder).
    HolidayEggService &serviceOn(const QDate &date, HolidayEggService::StartDateSource startDate = {})
    {
        setLocal(date);
        auto &container = fw::Container::instance();
        container.remove<HolidayEggService>({}, true);
        auto service = std::make_unique<HolidayEggService>();
        if (startDate)
            service->setStartDateSource(std::move(startDate));
        return container.put<HolidayEggService>(std::move(service));
    }

    SpService *store = nullptr;
};

} // namespace testsupport
