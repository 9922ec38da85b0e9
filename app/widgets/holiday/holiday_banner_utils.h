#pragma once

#include <QPointer>

class HolidayBannerOverlay;
class QWidget;

/// Shows today's holiday banner at the top of the window for the holiday's display time. When it
/// goes (time up, a click on the card or its close mark) today's egg is marked as shown.
class HolidayBannerUtils {
public:
    /// Shows the banner only when `HolidayEggService::shouldShowEgg` holds and `context` (a
    /// widget of the window; null means the main window) is in a window.
    static void showHolidayBanner(QWidget *context = nullptr);

private:
    static void _showOverlayBanner(QWidget *context);
    /// Removes the banner while it is still in its window; errors of the removal are ignored.
    static void _safeRemoveOverlayEntry(const QPointer<HolidayBannerOverlay> &entry);
};
