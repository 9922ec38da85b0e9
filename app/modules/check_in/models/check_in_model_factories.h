#pragma once

#include "base/json.h"
#include "base/model/api_response.h"
#include "modules/check_in/models/check_in_models.h"

#include <QList>

// Envelope decoders of the check-in calls. Each takes the parsed body (nullptr: none). A record
// that cannot be read leaves `data` empty (an item of a list is dropped); an envelope whose own
// members have the wrong type is logged under the factory's name and answered with the body's
// "success", "message" and "code" where readable (false, "数据解析失败", -2 otherwise).

class CalendarDayListModelFactory {
public:
    static ApiResponse<QList<CalendarDay>> fromJson(const Json *body);
};

class ChallengeDetailModelFactory {
public:
    static ApiResponse<ChallengeDetail> fromJson(const Json *body);
};

class ActivityInfoModelFactory {
public:
    static ApiResponse<ActivityInfo> fromJson(const Json *body);
};

class ActivityStatusModelFactory {
public:
    static ApiResponse<ActivityStatus> fromJson(const Json *body);
};

/// No fall-back of its own: a wrong-typed envelope member throws.
class PastActivityStatusListModelFactory {
public:
    static ApiResponse<QList<PastActivityStatus>> fromJson(const Json *body);
};
