/*
 * Decodes and encodes a dated rank, refusing an entry without rank or date instead of defaulting
 * it.
 */
#include "base/bean/rank_history.h"

#include "framework/clock.h"

RankHistory RankHistory::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "RankHistory");
    if (!member(o, "rank") || !member(o, "date"))
        throw JsonDecodeError("RankHistory: \"rank\" and \"date\" are required");
    RankHistory h;
    h.rank = as<qint64>(*member(o, "rank"), "rank");
    const QString text = as<QString>(*member(o, "date"), "date");
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw JsonDecodeError("RankHistory: \"date\" is no ISO 8601 date-time");
    // Text ending in Z or an offset parses to another time spec and skips this;
    // "2024-05-01T08:00:00" has neither, so the clock interprets its date and time.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = fw::Clock::instance().localDateTime(parsed.date(), parsed.time());
    h.date = parsed;
    return h;
}

Json RankHistory::toJson() const
{
    Json o = Json::object();
    o["rank"] = rank;
    o["date"] = toStdString(QDateTime(date.date(), date.time()).toString(Qt::ISODateWithMs));
    return o;
}
