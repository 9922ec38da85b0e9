#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/model/api_response.h"
#include "modules/check_in/models/check_in_models.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// Client of the check-in service ("/api/check-in/..."). Every call is a POST with a JSON object
/// body; decoded calls answer with an envelope, the others with the body as received. Nothing is
/// caught here: a failure of the HTTP layer reaches the caller. Keeps no state but the client.
class CheckInApi {
public:
    static inline const QString activityInfoPath = QStringLiteral("/api/check-in/activity/info");
    static inline const QString activityStatusPath = QStringLiteral("/api/check-in/activity/status");
    static inline const QString historiesPath = QStringLiteral("/api/check-in/activity/histories");
    static inline const QString createChallengePath = QStringLiteral("/api/check-in/challenge/create");
    static inline const QString challengeDetailPath = QStringLiteral("/api/check-in/challenge/detail");
    static inline const QString checkInPath = QStringLiteral("/api/check-in/check-in");
    static inline const QString calendarPath = QStringLiteral("/api/check-in/calendar");
    static inline const QString calendarRangePath = QStringLiteral("/api/check-in/calendar/range");
    static inline const QString learningDataPath = QStringLiteral("/api/check-in/learning-data/update");
    static inline const QString inviteMakeUpPath = QStringLiteral("/api/check-in/invite-make-up/generate");

    using CalendarResponse = HttpResponse<ApiResponse<QList<CalendarDay>>>;

    /// `http` null: the client singleton.
    explicit CheckInApi(HttpUtils *http = nullptr) : m_http(http) { }

    QCoro::Task<HttpResponse<ApiResponse<ActivityInfo>>> getActivityInfo();
    QCoro::Task<HttpResponse<ApiResponse<ActivityStatus>>> getActivityStatus();
    QCoro::Task<HttpResponse<ApiResponse<QList<PastActivityStatus>>>> getPastActivityStatusList();
    /// Always {"depositAmount": 0.0, "paymentMethod": "MEMBERSHIP"}; "data" holds "challengeId".
    QCoro::Task<HttpResponse<Json>> createChallenge();
    QCoro::Task<HttpResponse<ApiResponse<ChallengeDetail>>> getChallengeDetail(QString challengeId);
    /// The caller reads "code" and "message".
    QCoro::Task<HttpResponse<Json>> checkIn();
    /// Year and month as plain decimals; a call while one for the same month is pending shares it.
    QCoro::Task<CalendarResponse> getCheckInCalendar(int year, int month);
    /// Dates as given ("yyyy-MM-dd"); shared like the month call, keyed by both dates.
    QCoro::Task<CalendarResponse> getCheckInCalendarRange(QString startDate, QString endDate);
    /// POST with only the given keys ("learnedWordsDelta", "learningMinutesDelta"): increments.
    QCoro::Task<HttpResponse<Json>> updateLearningData(
        std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta);
    /// "challengeId" only when given; "data" holds "inviteUrl", "inviteCode", "expireTime".
    QCoro::Task<HttpResponse<Json>> generateInviteMakeUp(std::optional<QString> challengeId, QString makeUpDate);

    static Json learningDataBody(std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta);
    static Json createChallengeBody();

private:
    HttpUtils &http() const;
    QCoro::Task<HttpResponse<Json>> rawPost(QString path, Json body, QList<QPair<QString, QString>> query);
    QCoro::Task<CalendarResponse> calendarPost(QString path, QList<QPair<QString, QString>> query);

    HttpUtils *m_http;
};
