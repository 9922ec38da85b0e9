#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QString>

#include <QCoroTask>

/// The first-run agreement: a short countdown before the agree button may be used, the
/// agreement tick box, the two agreement pages and the two ways on to the home page (agreeing,
/// which stores "hasAgreedToTerms", or browse mode, which stores nothing).
class TermsAgreementController : public fw::Controller {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 3;
    static constexpr qint64 tickMs = 1000;
    static constexpr qint64 permissionPromptMs = 800;
    static inline const QString agreedKey = QStringLiteral("hasAgreedToTerms");
    static inline const QString userAgreementTitle = QStringLiteral("用户服务协议");
    static inline const QString privacyPolicyTitle = QStringLiteral("隐私保护政策");

    explicit TermsAgreementController(QObject *parent = nullptr);

    fw::Observable<bool> isAgreed{false};
    fw::Observable<int> countdown{countdownSeconds};
    fw::Observable<bool> canAgree{false};
    /// On the web host of the agreement pages.
    const QString userAgreementUrl;
    const QString privacyPolicyUrl;

    /// Starts the countdown.
    void onInit() override;
    /// Stops the countdown.
    void onClose() override;

    bool isCountdownRunning() const { return m_timerGeneration != 0; }

    void toggleAgreement();
    void openUserAgreement();
    void openPrivacyPolicy();
    /// Stores the agreement and goes home, or says with a toast why it cannot yet.
    QCoro::Task<> agreeAndContinue();
    /// Asks whether to browse without agreeing; "确定" goes home storing nothing.
    void enterBrowseMode();

private:
    void _startCountdown();
    void _scheduleTick(quint64 generation);
    void _tick();
    void _cancelCountdown();
    QCoro::Task<> _requestNecessaryPermissions();
    QCoro::Task<> _requestNotificationPermission();
    static void _openAgreementPage(const QString &url, const QString &title);

    quint64 m_timerGeneration = 0; ///< 0 while no countdown runs
    quint64 m_nextGeneration = 1;
    bool m_agreeing = false;
};
