/*
 * Checks that an egg is due, puts a banner over the window's pages and takes it down on a click or
 * after its display time. Both ways run the same dismiss action, which reaches the banner through
 * a weak pointer, since the timer may fire when the banner is already gone.
 */
#include "widgets/holiday/holiday_banner_utils.h"

#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/holiday_egg_service.h"
#include "utils/log_utils.h"
#include "widgets/holiday/holiday_banner_overlay.h"

#include <memory>

namespace {
fw::AppWindow *windowOf(QWidget *context)
{
    if (!context)
        return fw::AppWindow::current();
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *window = qobject_cast<fw::AppWindow *>(w))
            return window;
    }
    return nullptr;
}
} // namespace

void HolidayBannerUtils::showHolidayBanner(QWidget *context)
{
    if (!HolidayEggService::to().shouldShowEgg() || !windowOf(context))
        return;
    _showOverlayBanner(context);
}

void HolidayBannerUtils::_showOverlayBanner(QWidget *context)
{
    const std::optional<HolidayInfo> holiday = HolidayEggService::to().currentHoliday();
    fw::AppWindow *window = windowOf(context);
    if (!holiday || !window)
        return;
    // The card and its dismiss action know each other; the action lives as long as either needs it.
    auto entry = std::make_shared<QPointer<HolidayBannerOverlay>>();
    // After a click the timer still fires, so this can run twice: the second removal finds a null
    // or removed banner and does nothing, while markEggAsShown() is called again.
    const auto dismiss = [entry] {
        _safeRemoveOverlayEntry(*entry);
        if (auto *service = fw::Container::instance().tryFind<HolidayEggService>())
            service->markEggAsShown();
    };
    auto *banner = new HolidayBannerOverlay(*holiday, dismiss, window);
    *entry = banner;
    // Over the pages, under the effects (which never take input) and the dialogs.
    banner->stackUnder(window->effectsLayer());
    banner->show();
    fw::Clock::instance().singleShot(holiday->displayDuration.count(), nullptr, dismiss);
}

void HolidayBannerUtils::_safeRemoveOverlayEntry(const QPointer<HolidayBannerOverlay> &entry)
{
    try {
        if (!entry || entry->isRemoved())
            return;
        // The flag covers the time until deleteLater() takes effect, when the pointer is not yet
        // null. Deletion is deferred because a click gets here from inside the banner's own mouse
        // handler.
        entry->markRemoved();
        entry->hide();
        entry->deleteLater();
    } catch (...) {
        LogUtils::printLog(QStringLiteral("HolidayBannerUtils"), QStringLiteral("移除节日横幅失败"), {}, LogLevel::warn);
    }
}
