#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QEasingCurve>
#include <QString>

#include <QCoroTask>

/// Drives the splash: plays the logo in, paces a short start-up progress, precaches the page
/// background and starts the one-time optimiser, then replaces the whole stack with the terms
/// agreement (until it was agreed to) or the home page. It navigates at most once, whatever fails
/// after that, and never when the user has already left the splash. After navigating it queues a
/// background refresh of the signed-in user's record and unread announcements.
class SplashController : public fw::Controller {
    Q_OBJECT
public:
    static constexpr int logoSteps = 16;
    static constexpr qint64 logoStepMs = 40;
    static constexpr int progressSteps = 8;
    static constexpr qint64 progressStepMs = 30;
    static constexpr qint64 settleMs = 200;
    static constexpr int homeFadeMs = 400;
    static constexpr QEasingCurve::Type homeFadeCurve = QEasingCurve::InOutCubic;
    /// The background preload's second group waits this long after the user record.
    static constexpr qint64 otherDataDelayMs = 500;

    explicit SplashController(QObject *parent = nullptr);

    fw::Observable<double> progress{0};
    fw::Observable<QString> statusText{QStringLiteral("正在初始化...")};
    fw::Observable<double> logoScale{0};
    fw::Observable<double> logoOpacity{0};
    bool isClosed = false;

    void onInit() override;
    void onClose() override;

private:
    QCoro::Task<> _initializeApp();
    /// Each returns false when the controller went away while it waited.
    QCoro::Task<bool> _animateLogo();
    QCoro::Task<bool> _updateProgress(double target);
    void _preloadBackgroundImage();
    void _lightweightGlobalInit();

    // These run while the controller deletes itself, so they touch no member.
    static void _navigateToHome();
    static void _safeDeleteSplashController();
    static bool _hasAgreedToTerms();
    static void _startBackgroundPreloading();
};
