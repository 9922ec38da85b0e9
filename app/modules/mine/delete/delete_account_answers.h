#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

/// The answers of the account deletion questionnaire. Option choices are indices into the option
/// lists below (-1: none chosen); multiple choices keep the order in which they were ticked.
struct DeleteAccountAnswers {
    std::array<bool, 3> acknowledgements{};
    int mainReason = -1;
    bool reasonConfirmed = false;
    QList<int> detailedReasons;
    int usageDuration = -1;
    QList<int> leastSatisfyingFeatures;
    QString problemDescription;
    int contactedSupport = -1;
    int improvementInvitation = -1;
    QString identityConfirmation;
    std::array<bool, 2> riskAcknowledgements{};
    double satisfaction = 3;
    QString otherFeedback;
    bool coolingOffAccepted = false;
    std::array<bool, 2> lastConfirmations{};

    static const QStringList &mainReasons();
    static const QStringList &detailedReasonOptions();
    static const QStringList &usageDurations();
    static const QStringList &featureOptions();
    static const QStringList &contactedSupportOptions();
    static const QStringList &improvementOptions();

    /// Ticks `index` at the end of the order, or unticks it.
    static void toggle(QList<int> &ticked, int index, bool on);
};

/// Who asks and from where, as the report names them.
struct DeleteAccountReporter {
    QString userId;
    QString email;
    QString nickname;
    QString deviceModel;
    QString appVersion;
    QString platform;
};

/// The report text sent as the deletion request.
class DeleteAccountReport {
public:
    static QString build(const DeleteAccountAnswers &answers, const DeleteAccountReporter &reporter);
};
