/*
 * Converts the check-in records between JSON and plain structs. The helpers at the top hold the
 * shared rules: integers are clamped into int, and a value that breaks a strict rule throws
 * JsonDecodeError. Each fromJson fills a default-constructed record member by member, so one throw
 * abandons that whole record and no half-filled one gets out. Status texts are handled more
 * gently, with unknown ones falling back to a default state. Calendar days, check-in records,
 * activity info and activity status can also be written back with toJson; challenge details and
 * past activities are only read.
 */
#include "modules/check_in/models/check_in_models.h"

#include <cmath>
#include <limits>

namespace {

// Marked noreturn because callers go straight on to use the value after the check: numberToInt
// relies on it never coming back with a wrong type.
[[noreturn]] void wrongType(const char *key, const char *expected, const Json &value)
{
    throw JsonDecodeError(std::string("\"") + key + "\": expected " + expected + ", got " + jsonTypeName(value));
}

QString textOr(const Json &obj, const char *key, const QString &fallback = {})
{
    return jsonread::optText(obj, key).value_or(fallback);
}

bool flag(const Json &obj, const char *key)
{
    return jsonread::boolean(obj, key);
}

// The fallback replaces a missing value only; a sent 0 stays 0. Values beyond int are clamped
// before the cast, so 3000000000 gives 2147483647 instead of wrapping to a negative number.
int intOr(const Json &obj, const char *key, int fallback)
{
    const std::optional<qint64> v = jsonread::optInt(obj, key);
    return v ? int(std::clamp<qint64>(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) : fallback;
}

/// Any JSON number, cut towards zero.
std::optional<int> numberToInt(const Json &obj, const char *key)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        return std::nullopt;
    // A present member of another type, such as the text "12", is an error and not a missing
    // value.
    if (!v->is_number())
        wrongType(key, "a number", *v);
    if (v->is_number_integer())
        return int(
            std::clamp<qint64>(v->get<qint64>(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // Fractions lose their decimals without rounding: 12.9 gives 12 and -3.7 gives -3. Clamping
    // happens on the double, because casting one outside the int range is undefined; 1e12
    // therefore gives 2147483647.
    const double d = v->get<double>();
    // This has to come before the clamp, which would let NaN through to the cast.
    if (!std::isfinite(d))
        wrongType(key, "a finite number", *v);
    return int(
        std::clamp(std::trunc(d), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

/// An ISO 8601 text; a malformed one makes the record unreadable.
std::optional<QDateTime> strictDateTime(const Json &obj, const char *key)
{
    const std::optional<QString> text = jsonread::optText(obj, key);
    if (!text)
        return std::nullopt;
    // Absent text has already returned none, so from here on a failure means that something was
    // sent and cannot be read. That throws, unlike PastActivityStatus::_parseDate, which answers
    // none.
    const std::optional<QDateTime> parsed = jsonread::parseDateTime(*text);
    // Only the first 64 characters are quoted, which keeps a long wrong value from filling the
    // error message.
    if (!parsed || !parsed->isValid())
        throw JsonDecodeError(std::string("\"") + key + "\": not a date-time: " + toStdString(text->left(64)));
    return parsed;
}

Json optionalText(const std::optional<QString> &value)
{
    return jsonwrite::text(value);
}

} // namespace

// The switch has no default label, so a compiler with switch warnings on can point out an
// enumerator added later. The return after it covers a value outside the enumerators.
QString CheckInDayStatusCodes::code(CheckInDayStatus status)
{
    switch (status) {
    case CheckInDayStatus::checked:
        return QStringLiteral("CHECKED");
    case CheckInDayStatus::missed:
        return QStringLiteral("MISSED");
    case CheckInDayStatus::available:
        return QStringLiteral("AVAILABLE");
    case CheckInDayStatus::future:
        return QStringLiteral("FUTURE");
    case CheckInDayStatus::past:
        return QStringLiteral("PAST");
    }
    return QStringLiteral("FUTURE");
}

std::optional<CheckInDayStatus> CheckInDayStatusCodes::fromCode(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    // Comparing against code() keeps the texts in one place for both directions. A new status must
    // be added to this list as well, or its text would be written but never recognised. The match
    // is case-sensitive: "missed" finds nothing.
    for (CheckInDayStatus s : { CheckInDayStatus::checked, CheckInDayStatus::missed, CheckInDayStatus::available,
             CheckInDayStatus::future, CheckInDayStatus::past })
        if (CheckInDayStatusCodes::code(s) == *code)
            return s;
    return std::nullopt;
}

// Absent, null and unknown values all end as inProgress, so a status the client does not know yet
// never makes a record unreadable. Upper-casing first lets "failed" match as well as "FAILED".
// Both ChallengeDetail and PastActivityStatus read their status here.
ChallengeStatus _parseChallengeStatus(const Json *value)
{
    if (!value || value->is_null())
        return ChallengeStatus::inProgress;
    const QString text = jsonread::textForm(*value).toUpper();
    if (text == QLatin1String("COMPLETED"))
        return ChallengeStatus::completed;
    if (text == QLatin1String("FAILED"))
        return ChallengeStatus::failed;
    if (text == QLatin1String("CANCELLED"))
        return ChallengeStatus::cancelled;
    return ChallengeStatus::inProgress;
}

// Supplies the text that ActivityInfo::toJson writes for the user's part; it is not meant for
// display, which has its own wording on the records page.
QString partStatusName(PartStatus status)
{
    switch (status) {
    case PartStatus::notJoin:
        return QStringLiteral("notJoin");
    case PartStatus::joinCompleted:
        return QStringLiteral("joinCompleted");
    case PartStatus::failed:
        return QStringLiteral("failed");
    case PartStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("notJoin");
}

CalendarDay CalendarDay::fromJson(const Json &json)
{
    jsonread::object(json, "CalendarDay");
    CalendarDay day;
    day.date = textOr(json, "date");
    // A missing or unknown status becomes `future`, the same state a default-constructed day has.
    day.status = CheckInDayStatusCodes::fromCode(jsonread::optText(json, "status")).value_or(CheckInDayStatus::future);
    day.canMakeUp = flag(json, "canMakeUp");
    day.isMakeUp = flag(json, "isMakeUp");
    // Both figures stay optional so that "not sent" can be told from a real 0; CheckInRecordModel
    // makes no such difference and reads 0 for both.
    day.learnedWords = numberToInt(json, "learnedWords");
    day.learningMinutes = numberToInt(json, "learningMinutes");
    day.checkInTime = jsonread::optText(json, "checkInTime");
    return day;
}

Json CalendarDay::toJson() const
{
    Json out = Json::object();
    out["date"] = jsonwrite::text(date);
    out["status"] = jsonwrite::text(CheckInDayStatusCodes::code(status));
    out["canMakeUp"] = canMakeUp;
    out["isMakeUp"] = isMakeUp;
    // The int is widened inside the optional, so an absent figure is passed on as absent and not
    // as 0.
    out["learnedWords"] = jsonwrite::integer(learnedWords ? std::optional<qint64>(*learnedWords) : std::nullopt);
    out["learningMinutes"]
        = jsonwrite::integer(learningMinutes ? std::optional<qint64>(*learningMinutes) : std::nullopt);
    out["checkInTime"] = optionalText(checkInTime);
    return out;
}

CheckInRecordModel CheckInRecordModel::fromJson(const Json &json)
{
    jsonread::object(json, "CheckInRecordModel");
    CheckInRecordModel r;
    r.recordId = textOr(json, "recordId");
    r.checkInDate = textOr(json, "checkInDate");
    r.checkInTime = textOr(json, "checkInTime");
    r.isMakeUp = flag(json, "isMakeUp");
    // "NORMAL" repeats the member's own default, so a record read without this key equals a
    // default-constructed one in that member. Change the two together.
    r.makeUpType = textOr(json, "makeUpType", QStringLiteral("NORMAL"));
    r.learnedWords = intOr(json, "learnedWords", 0);
    r.learningMinutes = intOr(json, "learningMinutes", 0);
    return r;
}

Json CheckInRecordModel::toJson() const
{
    Json out = Json::object();
    out["recordId"] = jsonwrite::text(recordId);
    out["checkInDate"] = jsonwrite::text(checkInDate);
    out["checkInTime"] = jsonwrite::text(checkInTime);
    out["isMakeUp"] = isMakeUp;
    out["makeUpType"] = jsonwrite::text(makeUpType);
    out["learnedWords"] = learnedWords;
    out["learningMinutes"] = learningMinutes;
    return out;
}

double ChallengeDetail::calculatedProgress() const
{
    const int all = totalCheckInDays + remainingDays;
    // The casts come before the division, since whole-number division would give 0 for anything
    // below 100 per cent. With 7 days done and 14 remaining the result is 7 / 21 * 100, about
    // 33.3. The test for 0 avoids dividing 0 by 0, which would give NaN.
    return all == 0 ? 0.0 : double(totalCheckInDays) / double(all) * 100.0;
}

ChallengeDetail ChallengeDetail::fromJson(const Json &json)
{
    jsonread::object(json, "ChallengeDetail");
    ChallengeDetail d;
    d.challengeId = textOr(json, "challengeId");
    d.status = _parseChallengeStatus(jsonread::member(json, "status"));
    d.totalCheckInDays = intOr(json, "totalCheckInDays", 0);
    d.continuousDays = intOr(json, "continuousDays", 0);
    d.remainingDays = intOr(json, "remainingDays", 0);
    // Sent and type-checked, not kept.
    textOr(json, "startDate");
    textOr(json, "endDate");
    jsonread::optText(json, "actualEndDate");
    jsonread::optInt(json, "maxContinuousDays");
    jsonread::optInt(json, "missedDays");
    jsonread::optInt(json, "inviteMakeUpCount");
    // The server's progress figure is not stored; calculatedProgress() works it out from the two
    // day counts instead.
    jsonread::optNumber(json, "progress");
    d.recentCheckIns = jsonread::records<CheckInRecordModel>(json, "recentCheckIns");
    return d;
}

// Static and public so that PastActivityStatus can read its own partStatus by the same rules. Null
// and unknown texts count as not joined, and case does not matter: "join_completed" gives
// joinCompleted.
PartStatus ActivityInfo::_parsePartStatus(const Json *value)
{
    if (!value || value->is_null())
        return PartStatus::notJoin;
    const QString text = jsonread::textForm(*value).toUpper();
    if (text == QLatin1String("JOIN_COMPLETED"))
        return PartStatus::joinCompleted;
    if (text == QLatin1String("FAILED"))
        return PartStatus::failed;
    if (text == QLatin1String("CANCELLED"))
        return PartStatus::cancelled;
    return PartStatus::notJoin;
}

ActivityInfo ActivityInfo::fromJson(const Json &json)
{
    jsonread::object(json, "ActivityInfo");
    ActivityInfo a;
    a.partStatus = _parsePartStatus(jsonread::member(json, "partStatus"));
    a.activityId = textOr(json, "activityId");
    a.challengeId = jsonread::optText(json, "challengeId");
    a.activityName = textOr(json, "activityName");
    a.description = textOr(json, "description");
    a.rulesLink = textOr(json, "rulesLink");
    // The 20 applies only when the key has no value and matches the member's default; an explicit
    // 0 from the server is kept.
    a.dailyWordsRequired = intOr(json, "dailyWordsRequired", 20);
    a.dailyTimesRequired = intOr(json, "dailyTimesRequired", 0);
    // Each of the four times may be absent, but one malformed text among them throws and the whole
    // activity is lost, even if the other members were fine.
    a.activityStartTime = strictDateTime(json, "activityStartTime");
    a.joinStartTime = strictDateTime(json, "joinStartTime");
    a.joinEndTime = strictDateTime(json, "joinEndTime");
    a.activityEndTime = strictDateTime(json, "activityEndTime");
    a.posterUrl = jsonread::asText(json, "posterUrl");
    return a;
}

Json ActivityInfo::toJson() const
{
    Json out = Json::object();
    out["partStatus"] = jsonwrite::text(partStatusName(partStatus));
    out["activityId"] = jsonwrite::text(activityId);
    out["challengeId"] = optionalText(challengeId);
    out["activityName"] = jsonwrite::text(activityName);
    out["description"] = jsonwrite::text(description);
    out["rulesLink"] = jsonwrite::text(rulesLink);
    out["dailyWordsRequired"] = dailyWordsRequired;
    out["dailyTimesRequired"] = dailyTimesRequired;
    out["activityStartTime"] = jsonwrite::dateTime(activityStartTime);
    out["joinStartTime"] = jsonwrite::dateTime(joinStartTime);
    out["joinEndTime"] = jsonwrite::dateTime(joinEndTime);
    out["activityEndTime"] = jsonwrite::dateTime(activityEndTime);
    out["posterUrl"] = optionalText(posterUrl);
    return out;
}

ActivityStatus ActivityStatus::fromJson(const Json &json)
{
    jsonread::object(json, "ActivityStatus");
    ActivityStatus s;
    s.showEntry = flag(json, "showEntry");
    s.hasParticipating = flag(json, "hasParticipating");
    s.hasEligibleActivity = flag(json, "hasEligibleActivity");
    s.activityId = jsonread::optText(json, "activityId");
    s.activityName = jsonread::optText(json, "activityName");
    s.activityType = jsonread::optText(json, "activityType");
    s.description = jsonread::optText(json, "description");
    s.rulesLink = jsonread::optText(json, "rulesLink");
    s.joinStartTime = strictDateTime(json, "joinStartTime");
    s.joinEndTime = strictDateTime(json, "joinEndTime");
    s.challengeId = jsonread::optText(json, "challengeId");
    // Kept as raw text and not passed through _parseChallengeStatus, so toJson can hand on a
    // status that the enum does not have.
    s.challengeStatus = jsonread::optText(json, "challengeStatus");
    return s;
}

// Writes all twelve keys each time, including those whose optional is empty, so the set of keys
// does not depend on the data.
Json ActivityStatus::toJson() const
{
    Json out = Json::object();
    out["showEntry"] = showEntry;
    out["hasParticipating"] = hasParticipating;
    out["hasEligibleActivity"] = hasEligibleActivity;
    out["activityId"] = optionalText(activityId);
    out["activityName"] = optionalText(activityName);
    out["activityType"] = optionalText(activityType);
    out["description"] = optionalText(description);
    out["rulesLink"] = optionalText(rulesLink);
    out["joinStartTime"] = jsonwrite::dateTime(joinStartTime);
    out["joinEndTime"] = jsonwrite::dateTime(joinEndTime);
    out["challengeId"] = optionalText(challengeId);
    out["challengeStatus"] = optionalText(challengeStatus);
    return out;
}

// Forgiving counterpart of strictDateTime: a date that cannot be read gives none, and the record
// survives without it.
std::optional<QDate> PastActivityStatus::_parseDate(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    const QString text = jsonread::textForm(*value).trimmed();
    // Blank text counts as not sent; trimming first makes "  " blank too.
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<QDateTime> dt = jsonread::parseDateTime(text); dt && dt->isValid())
        return dt->date();
    // Second attempt, for text that is no valid date-time but starts with a date. Only the first
    // ten characters count, the length of "2024-05-01", so whatever follows the day is ignored. An
    // impossible day such as "2024-13-01" is invalid and gives none.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

PastActivityStatus PastActivityStatus::fromJson(const Json &json)
{
    jsonread::object(json, "PastActivityStatus");
    PastActivityStatus p;
    p.activityName = jsonread::asText(json, "activityName").value_or(QString());
    p.activityType = jsonread::asText(json, "activityType").value_or(QString());
    p.challengeStatus = _parseChallengeStatus(jsonread::member(json, "challengeStatus"));
    p.partStatus = ActivityInfo::_parsePartStatus(jsonread::member(json, "partStatus"));
    // An unreadable start or end date costs only that date; the page then shows it as unknown.
    p.startDate = _parseDate(jsonread::member(json, "startDate"));
    p.endDate = _parseDate(jsonread::member(json, "endDate"));
    p.totalCheckInDays = intOr(json, "totalCheckInDays", 0);
    p.continuousDays = intOr(json, "continuousDays", 0);
    // Read, not kept.
    jsonread::asText(json, "challengeId");
    jsonread::asText(json, "activityId");
    _parseDate(jsonread::member(json, "createdAt"));
    _parseDate(jsonread::member(json, "updatedAt"));
    return p;
}
