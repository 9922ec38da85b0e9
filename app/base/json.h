#pragma once

#include "base/optional_text.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>

/// Wire JSON: keeps the server's key order and tells 2 from 2.0 (Qt's JSON does neither).
using Json = nlohmann::ordered_json;

/// A JSON value of the wrong type or shape. The text names the key.
class JsonDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Kept at its length: no spare room, so records read from a large answer hold only their text.
QString toQString(const std::string &utf8);
std::string toStdString(const QString &text);

/// "string", "integer", "number", "boolean", "object", "array" or "null".
const char *jsonTypeName(const Json &value);

/// Reading rules shared by the wire records. Each reader takes the enclosing object and a key; an
/// absent key and JSON null always read alike. Strict readers throw JsonDecodeError on another type.
namespace jsonread {

/// `value` itself; throws unless it is a JSON object (`what` names it in the error).
const Json &object(const Json &value, const char *what);
/// The member `key`, or nullptr when it is absent or null.
const Json *member(const Json &obj, const char *key);

std::optional<QString> optText(const Json &obj, const char *key);
QString text(const Json &obj, const char *key); ///< absent → ""
/// JSON integers only: 2.0 is not a whole number here.
std::optional<qint64> optInt(const Json &obj, const char *key);
qint64 integer(const Json &obj, const char *key); ///< absent → 0
/// Whole or fractional.
std::optional<double> optNumber(const Json &obj, const char *key);
double real(const Json &obj, const char *key); ///< absent → 0.0
bool boolean(const Json &obj, const char *key); ///< absent → false

/// Lenient: absent → nullopt, a string as it is, any other value in its JSON text form. Never throws.
std::optional<QString> asText(const Json &obj, const char *key);
/// A string as it is, any other value as its JSON text (15 → "15", 2.0 → "2.0", true → "true");
/// "<nested too deep>" for a value nested deeper than outside JSON may be.
QString textForm(const Json &value);

/// `value`, or an equal short text read before on this thread, which it then shares (QString shares
/// its characters): for members of few values (a part of speech, a kind, a mode), so the thousands
/// of records of a large answer hold one copy instead of one each. Only a few texts are kept.
QString shared(QString value);
std::optional<QString> shared(std::optional<QString> value);

/// An array of strings; absent → empty.
QStringList textList(const Json &obj, const char *key);

/// Lenient: absent → nullopt; otherwise the text form parsed as ISO 8601 (a blank may stand for
/// the "T"); text that does not parse → nullopt. Never throws.
std::optional<QDateTime> dateTime(const Json &obj, const char *key);
/// Local time without an offset; "Z" or an offset → the same instant in UTC.
std::optional<QDateTime> parseDateTime(const QString &text);

/// `value` strictly as one of bool, QString, qint64, double or Json (`what` names it in the error).
template <class T> T as(const Json &value, const char *what);
template <> bool as<bool>(const Json &value, const char *what);
template <> QString as<QString>(const Json &value, const char *what);
template <> qint64 as<qint64>(const Json &value, const char *what);
template <> double as<double>(const Json &value, const char *what);
template <> Json as<Json>(const Json &value, const char *what);

/// Calls `read` with every item of `array` in order. An array that stands for the items of a large
/// answer read one at a time (JsonElements) hands them on as they are parsed, each freed after
/// `read`: a reader that walks its lists this way lets the client keep such an answer out of one
/// tree. `read` must not keep a reference to its item.
void forEachItem(const Json &array, const std::function<void(const Json &item)> &read);
/// How many items forEachItem hands on.
qsizetype itemCount(const Json &array);
/// A copy of `value` as the whole text reads it: an array within it that stands for the items of a
/// large answer (JsonElements) holds them. For a reader that keeps a part of an answer as a tree.
Json whole(const Json &value);

/// A record read by `T::fromJson` when present; absent → nullopt.
template <class T> std::optional<T> optRecord(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    return T::fromJson(*v);
}

/// An array of records read by `T::fromJson` in order; absent → nullopt.
template <class T> std::optional<QList<T>> optRecords(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        throw JsonDecodeError(std::string("\"") + key + "\": expected an array, got " + jsonTypeName(*v));
    QList<T> out;
    out.reserve(itemCount(*v));
    forEachItem(*v, [&out](const Json &item) { out.append(T::fromJson(item)); });
    return out;
}

/// As optRecords, absent → empty list.
template <class T> QList<T> records(const Json &obj, const char *key)
{
    return optRecords<T>(obj, key).value_or(QList<T>{});
}

} // namespace jsonread

/// Writing rules: absent values become JSON null.
namespace jsonwrite {

Json text(const QString &value);
Json text(const std::optional<QString> &value);
Json integer(std::optional<qint64> value);
/// Whole values are written as integers (1, not 1.0); others as reals.
Json number(std::optional<double> value);
/// Always a JSON real (12 → 12.0).
Json real(double value);
/// ISO 8601 with milliseconds: local times without an offset, others in UTC with "Z".
Json dateTime(const std::optional<QDateTime> &value);
QString formatDateTime(const QDateTime &value);
Json textList(const QStringList &values);
Json textList(const std::optional<QStringList> &values);

template <class T> Json records(const QList<T> &values)
{
    Json out = Json::array();
    for (const T &v : values)
        out.push_back(v.toJson());
    return out;
}

} // namespace jsonwrite
