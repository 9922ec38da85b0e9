#pragma once

#include "global/services/holiday_info.h"

#include "base/base_controller.h"
#include "framework/observable.h"
#include "global/services/app_lifecycle_service.h"

#include <QDateTime>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

/// The home shell's state: the selected tab and the steps that follow the user's arrival home
/// (configuration refresh, marketing poster, the 5:20 heart rain, holiday egg, pending deep link,
/// update check). It also turns two back requests within 2 s into leaving the app and updates the
/// badge when the app goes to the background. Every step logs its own failure under
/// "HomeController" and none stops the others.
class HomeController : public BaseController {
    Q_OBJECT
public:
    static constexpr int tabCount = 5;
    static constexpr qint64 exitWindowMs = 2000;
    static constexpr qint64 bottomBarDelayMs = 10;
    static constexpr qint64 posterDelayMs = 1000;
    static constexpr qint64 loginPosterDelayMs = 1500;
    static constexpr qint64 posterDialogDelayMs = 300;
    static constexpr qint64 heartRainCheckDelayMs = 3000;
    static constexpr qint64 heartRainShowDelayMs = 500;
    static constexpr qint64 deepLinkClearDelayMs = 500;
    static constexpr qint64 holidayEggDelayMs = 1500;
    static constexpr qint64 holidayEffectDelayMs = 500;
    static constexpr qint64 holidayToastDelayMs = 1500;

    using ExitHandler = std::function<QCoro::Task<>()>;

    explicit HomeController(QObject *parent = nullptr);
    ~HomeController() override;

    /// 0 discover, 1 reading, 2 wordbooks, 3 dictionary, 4 personal centre.
    fw::Observable<int> currentTabIndex{0};
    fw::Observable<bool> isBottomBarVisible{false};
    const QStringList tabRoutes{QStringLiteral("/home/feeds"), QStringLiteral("/home/reading"),
                                QStringLiteral("/home/vocabulary"), QStringLiteral("/home/dictionary"),
                                QStringLiteral("/home/mine")};
    std::optional<QString> lastLoginUserId;
    std::optional<QDateTime> lastBackPressTime;

    /// Selects tab `index` with a medium haptic impact; an index outside 0–4 changes nothing.
    void changeTabIndex(int index);
    /// As `changeTabIndex`, without the haptic.
    void setCurrentTabIndex(int index);
    /// A back request that reached the home: the exit hint, or leaving the app within 2 s of it.
    QCoro::Task<> handleBackPress();

    void onInit() override;
    void onReady() override;
    void onClose() override;
    void didChangeAppLifecycleState(AppLifecycleState state);

    /// How leaving the app is done; the default closes the main window and quits. Empty restores it.
    static void setExitHandler(ExitHandler handler);

private:
    void _initMarketingPoster();
    void _setupLoginListener();
    QCoro::Task<> _checkAndShowMarketingPoster();
    void _initHeartRainCheck();
    void _checkAndShowHeartRain();
    void _showHeartRain();
    void _handlePendingDeepLink();
    void _initHolidayEgg();
    QCoro::Task<> _checkAndShowHolidayEgg();
    /// Today's holiday banner, then its effect (500 ms later) and one of its greetings (1.5 s later).
    void _showHolidayBanner();
    void _showHolidayEffect(const HolidayInfo &holiday);
    void _showHolidayToast(const HolidayInfo &holiday);
    QCoro::Task<> _updateAppBadgeOnBackground();
    bool _isSignedIn() const;
    QString _userId() const;

    static ExitHandler s_exitHandler;
};
