#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The user's part in the current activity.
enum class PartStatus { notJoin, joinCompleted, failed, cancelled };
/// State of one challenge.
enum class ChallengeStatus { inProgress, completed, failed, cancelled };
/// Which daily figure an explanation talks about.
enum class TaskDataType { wordCount, learningDuration };

/// State of one calendar day, each with its server code.
enum class CheckInDayStatus { checked, missed, available, future, past };

namespace CheckInDayStatusCodes {
/// "CHECKED", "MISSED", "AVAILABLE", "FUTURE", "PAST".
QString code(CheckInDayStatus status);
/// The value whose code equals `code` exactly; none for any other text.
std::optional<CheckInDayStatus> fromCode(const std::optional<QString> &code);
} // namespace CheckInDayStatusCodes

/// Upper-cased "IN_PROGRESS", "COMPLETED", "FAILED", "CANCELLED"; anything else is in progress.
ChallengeStatus _parseChallengeStatus(const Json *value);
/// "notJoin", "joinCompleted", "failed", "cancelled".
QString partStatusName(PartStatus status);

/// One cell of a month calendar, or one day record of the server.
struct CalendarDay {
    QString date; ///< "yyyy-MM-dd"
    CheckInDayStatus status = CheckInDayStatus::future;
    bool canMakeUp = false;
    bool isMakeUp = false;
    std::optional<int> learnedWords;
    std::optional<int> learningMinutes;
    std::optional<QString> checkInTime;

    static CalendarDay fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CalendarDay &) const = default;
};

/// One recent check-in of a challenge.
struct CheckInRecordModel {
    QString recordId;
    QString checkInDate;
    QString checkInTime;
    bool isMakeUp = false;
    QString makeUpType = QStringLiteral("NORMAL");
    int learnedWords = 0;
    int learningMinutes = 0;

    static CheckInRecordModel fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CheckInRecordModel &) const = default;
};

/// The user's joined challenge.
struct ChallengeDetail {
    QString challengeId;
    ChallengeStatus status = ChallengeStatus::inProgress;
    int totalCheckInDays = 0;
    int continuousDays = 0;
    int remainingDays = 0;
    QList<CheckInRecordModel> recentCheckIns;

    /// Days done over days done plus remaining, in per cent; 0 when both are 0.
    double calculatedProgress() const;

    static ChallengeDetail fromJson(const Json &json);
    bool operator==(const ChallengeDetail &) const = default;
};

/// The current activity and the user's part in it.
struct ActivityInfo {
    PartStatus partStatus = PartStatus::notJoin;
    QString activityId;
    std::optional<QString> challengeId;
    QString activityName;
    QString description;
    QString rulesLink;
    int dailyWordsRequired = 20;
    int dailyTimesRequired = 0; ///< minutes; 0: no minute target
    std::optional<QDateTime> activityStartTime;
    std::optional<QDateTime> joinStartTime;
    std::optional<QDateTime> joinEndTime;
    std::optional<QDateTime> activityEndTime;
    std::optional<QString> posterUrl;

    /// The text is upper-cased and compared with "NOT_JOIN", "JOIN_COMPLETED", "FAILED",
    /// "CANCELLED"; anything else has not joined.
    static PartStatus _parsePartStatus(const Json *value);
    static ActivityInfo fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const ActivityInfo &) const = default;
};

/// The compact status of the check-in entry, handed to the check-in page as its argument.
struct ActivityStatus {
    bool showEntry = false;
    bool hasParticipating = false;
    bool hasEligibleActivity = false;
    std::optional<QString> activityId;
    std::optional<QString> activityName;
    std::optional<QString> activityType;
    std::optional<QString> description;
    std::optional<QString> rulesLink;
    std::optional<QDateTime> joinStartTime;
    std::optional<QDateTime> joinEndTime;
    std::optional<QString> challengeId;
    std::optional<QString> challengeStatus; ///< the server's own text

    static ActivityStatus fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const ActivityStatus &) const = default;
};

/// One finished or running challenge of the records page.
struct PastActivityStatus {
    QString activityName;
    QString activityType;
    ChallengeStatus challengeStatus = ChallengeStatus::inProgress;
    PartStatus partStatus = PartStatus::notJoin;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    int totalCheckInDays = 0;
    int continuousDays = 0;

    /// Read only when the text is not empty; text that does not parse gives none.
    static std::optional<QDate> _parseDate(const Json *value);
    static PastActivityStatus fromJson(const Json &json);
    bool operator==(const PastActivityStatus &) const = default;
};

Q_DECLARE_METATYPE(ActivityStatus)
