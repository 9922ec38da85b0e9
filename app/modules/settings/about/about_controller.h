#pragma once

#include "framework/lifecycle.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

/// The about page's actions: the outside pages, the manual update check and the hidden developer
/// entry behind fifteen quick taps on the logo.
class AboutController : public fw::Controller {
    Q_OBJECT
public:
    static constexpr int logoTapsToUnlock = 15;
    /// A tap later than this after the previous one starts the count again (exactly 3 s still counts).
    static constexpr qint64 logoTapGapMs = 3000;
    static constexpr qint64 developerPageDelayMs = 500;

    explicit AboutController(QObject *parent = nullptr);

    const QString appVersion;
    const QString userAgreementUrl;
    const QString privacyPolicyUrl;
    const QString beianNumber;
    const QString beianUrl;
    const QString qqGroupUrl;
    const QString customerServiceUrl;
    const QString officialWebsiteUrl;

    int logoTapCount = 0;
    std::optional<QDateTime> lastLogoTapTime;

    void openOfficialWebsite();
    void openQQGroup();
    void openCustomerService();
    void openBusinessCooperation();
    void openUserAgreement();
    void openPrivacyPolicy();
    void openBeianInfo();
    QCoro::Task<> checkUpdate();

    /// Counts a logo tap; the fifteenth quick one opens the access-code dialog.
    void onLogoTap();
    /// Checks `entered` against the access code exactly. A match closes the dialog and opens the
    /// developer log page 500 ms later; a miss keeps the dialog open. Returns whether it matched.
    bool verifyPassword(const QString &entered);

    /// The open access-code dialog, or null.
    QWidget *passwordDialog() const { return m_dialog; }

private:
    void _showPasswordDialog();

    QPointer<QWidget> m_dialog;
};
