/*
 * Moves values between JSON and Qt types: readers check the type and throw JsonDecodeError on a
 * mismatch, writers turn absent values into JSON null. The readers by key share one lookup that
 * treats a missing key and null alike. Lists are walked through forEachItem, because a large array
 * may keep its items in JsonElements, outside the tree; whole() makes a copy with such arrays
 * filled in. The state kept here is a small set of short strings for each thread.
 */
#include "base/json.h"

#include "base/json_elements.h"
#include "base/outside_json.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

QString toQString(const std::string &utf8)
{
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    // The decoder makes room for one unit per byte: Cyrillic text would keep twice its room,
    // Chinese three times, in every record read from an answer. Made at its length at once
    // instead: shrunk afterwards, a short text keeps its block or leaves a hole beside it that
    // no later text fits.
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF")) {
        // Counts UTF-16 units by looking at lead bytes and skipping continuation bytes: "a", "é"
        // and an emoji are 1 + 2 + 4 = 7 bytes and give 1 + 1 + 2 = 4 units.
        qsizetype units = 0;
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if ((b & 0xC0) != 0x80)
                units += b >= 0xF0 ? 2 : 1; // four-byte sequences are surrogate pairs
        }
        // Equal counts mean pure ASCII or empty text, where one unit per byte is already the exact
        // room.
        if (units == bytes.size())
            return QString::fromUtf8(bytes);
        QString text(units, Qt::Uninitialized);
        // appendToBuffer does not check the room it writes to: the unit count must cover the whole
        // text, which holds because the bytes were found valid above.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QChar *end = decoder.appendToBuffer(text.data(), bytes);
        text.truncate(end - text.constData());
        return text;
    }
    // Broken sequences and a byte-order mark: whatever the decoder makes of them, copied at its length.
    const QString text = QString::fromUtf8(bytes);
    return text.capacity() > text.size() ? QString(text.constData(), text.size()) : text;
}

std::string toStdString(const QString &text)
{
    return text.toStdString();
}

const char *jsonTypeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "object";
    case Json::value_t::array:
        return "array";
    case Json::value_t::string:
        return "string";
    case Json::value_t::boolean:
        return "boolean";
    // Signed and unsigned share one name, as the integer readers take both.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer";
    case Json::value_t::number_float:
        return "number";
    case Json::value_t::binary:
        return "binary";
    case Json::value_t::discarded:
        return "discarded";
    }
    return "unknown";
}

namespace jsonread {

namespace {

// Builds messages such as "age": expected an integer, got string. It does not return, so the code
// after a failed check can rely on the type.
[[noreturn]] void mismatch(const char *key, const char *expected, const Json &got)
{
    throw JsonDecodeError(std::string("\"") + key + "\": expected " + expected + ", got " + jsonTypeName(got));
}

// The caller has checked that the value is an integer. An unsigned one above 9223372036854775807
// throws here, where a plain cast would turn it negative.
qint64 toInt64(const Json &v, const char *key)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw JsonDecodeError(std::string("\"") + key + "\": integer out of range");
        return qint64(u);
    }
    return v.get<qint64>();
}

} // namespace

const Json &object(const Json &value, const char *what)
{
    if (!value.is_object())
        mismatch(what, "an object", value);
    return value;
}

// The pointer leads into `obj` and holds while that is alive and unchanged. A value that is not an
// object has no members to find, so it gives nullptr too; object() is the check that rejects it.
const Json *member(const Json &obj, const char *key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> optText(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        mismatch(key, "a string", *v);
    return toQString(v->get_ref<const std::string &>());
}

QString text(const Json &obj, const char *key)
{
    return optText(obj, key).value_or(QString());
}

std::optional<qint64> optInt(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    // The stored kind decides, not the value: 3.0 is parsed as a float and is refused, although it
    // is whole.
    if (!v->is_number_integer())
        mismatch(key, "an integer", *v);
    return toInt64(*v, key);
}

qint64 integer(const Json &obj, const char *key)
{
    return optInt(obj, key).value_or(0);
}

std::optional<double> optNumber(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    // Integers are accepted as well; beyond 2^53 they may be rounded to the nearest double.
    if (!v->is_number())
        mismatch(key, "a number", *v);
    return v->get<double>();
}

double real(const Json &obj, const char *key)
{
    return optNumber(obj, key).value_or(0.0);
}

// Missing and null read as false, but 0, 1 or "true" throw.
bool boolean(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        mismatch(key, "a boolean", *v);
    return v->get<bool>();
}

// The caller checks for an array first, as textList does. An item taken from JsonElements lives
// for one call of `read`, so the callback must copy what it wants to keep.
void forEachItem(const Json &array, const std::function<void(const Json &item)> &read)
{
    if (const JsonElements *elements = JsonElements::standingFor(array)) {
        for (qsizetype i = 0; i < elements->size(); ++i) {
            const Json item = elements->at(i);
            read(item);
        }
        return;
    }
    for (const Json &item : array)
        read(item);
}

qsizetype itemCount(const Json &array)
{
    if (const JsonElements *elements = JsonElements::standingFor(array))
        return elements->size();
    return qsizetype(array.size());
}

namespace {

/// Fills the arrays of `copy` that stand for items in `original`; as deep as outside JSON goes.
void fillStandingArrays(Json &copy, const Json &original, int depth)
{
    // Bounds the recursion; what lies deeper stays as it was copied.
    if (depth > maxJsonDepth)
        return;
    if (const JsonElements *elements = JsonElements::standingFor(original)) {
        copy = Json::array();
        copy.get_ref<Json::array_t &>().reserve(std::size_t(elements->size()));
        for (qsizetype i = 0; i < elements->size(); ++i)
            copy.push_back(elements->at(i));
        return;
    }
    if (!original.is_structured())
        return;
    // Both trees have the same shape, since one began as a copy of the other and a child is
    // replaced only when its turn comes. That keeps the two iterators in step.
    auto into = copy.begin();
    for (auto from = original.begin(); from != original.end(); ++from, ++into)
        fillStandingArrays(*into, *from, depth + 1);
}

} // namespace

// The tree is walked a second time only when some array has its items elsewhere; otherwise the
// plain copy is enough.
Json whole(const Json &value)
{
    Json copy = value;
    if (JsonElements::anyStanding())
        fillStandingArrays(copy, value, 0);
    return copy;
}

// A string comes out bare, without quotes; anything else as compact JSON, such as 5, true or
// [1,2].
QString textForm(const Json &value)
{
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    // The dump recurses: a value deeper than outside JSON may be is not written out.
    if (nestedDeeperThan(value))
        return QStringLiteral("<nested too deep>");
    // The replace handler puts a substitute character for invalid UTF-8, where the default one
    // would throw.
    return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Takes a value of any type: 42 and "42" both give the text 42.
std::optional<QString> asText(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    return textForm(*v);
}

// Returns the equal string seen earlier on this thread, so repeated values share one buffer
// through QString's reference count. Being thread_local, the set needs no lock.
QString shared(QString value)
{
    // Few and short: what is kept costs a few kilobytes a thread. Once full it starts again, so
    // the values of the answer being read win their place.
    constexpr qsizetype kLongest = 32;
    constexpr qsizetype kMost = 64;
    // An empty text holds nothing of its own (and a null one must stay null).
    if (value.isEmpty() || value.size() > kLongest)
        return value;
    thread_local QSet<QString> kept;
    if (const auto found = kept.constFind(value); found != kept.constEnd())
        return *found;
    // The 65th distinct text empties the set first. Strings handed out before keep their buffers,
    // as they hold their own references.
    if (kept.size() >= kMost)
        kept.clear();
    kept.insert(value);
    return value;
}

std::optional<QString> shared(std::optional<QString> value)
{
    if (value)
        return shared(std::move(*value));
    return value;
}

// Missing or null gives an empty list; a single item that is not a string throws, so no partial
// list is returned.
QStringList textList(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return {};
    if (!v->is_array())
        mismatch(key, "an array", *v);
    // Walked item by item: the list may be the one a large answer keeps out of its tree.
    QStringList out;
    out.reserve(itemCount(*v));
    forEachItem(*v, [&out, key](const Json &item) {
        if (!item.is_string())
            mismatch(key, "an array of strings", item);
        out.append(toQString(item.get_ref<const std::string &>()));
    });
    return out;
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    QString s = text.trimmed();
    // The server sometimes writes "2024-01-02 03:04:05".
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text without an offset stays local time. With one it becomes UTC:
    // "2024-01-02T03:04:05+08:00" turns into 19:04:05 on the day before.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    return parsed;
}

// Unlike the other typed readers, this one does not throw on a wrong type or unreadable text: the
// value's text form is parsed, and a failure gives nullopt.
std::optional<QDateTime> dateTime(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    return parseDateTime(textForm(*v));
}

// The `as` readers look at the value itself, not at a member, so null is not taken as missing:
// here it is a mismatch and throws.
template <> bool as<bool>(const Json &value, const char *what)
{
    if (!value.is_boolean())
        mismatch(what, "a boolean", value);
    return value.get<bool>();
}

template <> QString as<QString>(const Json &value, const char *what)
{
    if (!value.is_string())
        mismatch(what, "a string", value);
    return toQString(value.get_ref<const std::string &>());
}

template <> qint64 as<qint64>(const Json &value, const char *what)
{
    if (!value.is_number_integer())
        mismatch(what, "an integer", value);
    return toInt64(value, what);
}

template <> double as<double>(const Json &value, const char *what)
{
    if (!value.is_number())
        mismatch(what, "a number", value);
    return value.get<double>();
}

// Accepts every kind of value, null included, and so needs no name for a message.
template <> Json as<Json>(const Json &value, const char *)
{
    return value;
}

} // namespace jsonread

namespace jsonwrite {

Json text(const QString &value)
{
    return value.toStdString();
}

// nullopt becomes JSON null, while a null QString inside the optional becomes an empty string.
Json text(const std::optional<QString> &value)
{
    return value ? text(*value) : Json();
}

Json integer(std::optional<qint64> value)
{
    return value ? Json(*value) : Json();
}

// Whole numbers are written as integers, 3.0 as 3, while 2.5 stays a float. The range test has to
// precede the cast, which is undefined for a double outside qint64.
Json number(std::optional<double> value)
{
    if (!value)
        return Json();
    const double v = *value;
    // 2^63 is exactly representable; anything at or above it is not a qint64.
    if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
        return Json(qint64(v));
    // NaN and infinity end here too; the library dumps them as null.
    return Json(v);
}

// Keeps the float kind, so 3.0 is dumped as 3.0 and not as 3.
Json real(double value)
{
    return Json(value);
}

// Mirrors parseDateTime: local time carries no suffix and is read back as local, other times are
// converted to UTC and marked with Z.
QString formatDateTime(const QDateTime &value)
{
    if (value.timeSpec() == Qt::LocalTime)
        return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

Json dateTime(const std::optional<QDateTime> &value)
{
    // An invalid date would format to an empty text, so it is written as null instead.
    if (!value || !value->isValid())
        return Json();
    return text(formatDateTime(*value));
}

Json textList(const QStringList &values)
{
    // Starts as an array, so an empty list is written as [] and stays distinct from the null that
    // an absent list gives.
    Json out = Json::array();
    for (const QString &v : values)
        out.push_back(v.toStdString());
    return out;
}

Json textList(const std::optional<QStringList> &values)
{
    return values ? textList(*values) : Json();
}

} // namespace jsonwrite
