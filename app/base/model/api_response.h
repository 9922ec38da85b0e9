#pragma once

#include "base/json.h"
#include "base/model/base_model.h"

#include <QList>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

/// Log lines of the envelope decoders (defined in api_response.cpp).
namespace envelopelog {
/// The text of an exception: what() when it has one.
QString errorText(std::exception_ptr error);
/// What stands for the stack in an error-stack line: C++ exceptions carry no stack of their throw
/// site, so this names the exception's type.
QString stackOf(std::exception_ptr error);
/// "ApiResponse.fromJson 解析失败: " + error (with its stack), then "原始数据: " + the envelope.
void decodeFailed(std::exception_ptr error, const Json &envelope);
/// "解析列表项失败: " + error + ", item: " + item.
void listItemFailed(std::exception_ptr error, const Json &item);
/// A list given up after `badItems` failed items; `skipped` items were left unread.
void listAbandoned(qsizetype badItems, qsizetype skipped);
/// "序列化 data 失败: " + error (with its stack).
void serializeFailed(std::exception_ptr error);
} // namespace envelopelog

namespace envelopedetail {

template <class T>
struct ListItem {
    using type = Json;
};
template <class X>
struct ListItem<QList<X>> {
    using type = X;
};
template <class T>
constexpr bool isList = false;
template <class X>
constexpr bool isList<QList<X>> = true;

template <class T>
concept Record = requires(const Json &j, const T &t) {
    { T::fromJson(j) } -> std::convertible_to<T>;
    { t.toJson() } -> std::convertible_to<Json>;
};

template <class T>
concept Scalar = std::same_as<T, bool> || std::same_as<T, QString> || std::same_as<T, qint64> || std::same_as<T, double>;

// `data` without a decoder: the raw value, a scalar of exactly that JSON type, or a record.
template <class T>
T decodeDefault(const Json &value)
{
    if constexpr (std::same_as<T, Json> || Scalar<T>)
        return jsonread::as<T>(value, "data");
    else if constexpr (Record<T>)
        return T::fromJson(value);
    else if constexpr (isList<T>) {
        if (!value.is_array())
            throw JsonDecodeError(std::string("\"data\": expected an array, got ") + jsonTypeName(value));
        T out;
        for (const Json &item : value)
            out.append(decodeDefault<typename ListItem<T>::type>(item));
        return out;
    } else
        throw JsonDecodeError("\"data\": this payload type needs a decoder");
}

inline Json encode(const Json &value) { return value; }
inline Json encode(bool value) { return value; }
inline Json encode(const QString &value) { return jsonwrite::text(value); }
template <class T>
    requires std::is_arithmetic_v<T>
Json encode(T value)
{
    return value;
}
template <Record T>
Json encode(const T &value)
{
    return value.toJson();
}
template <class T>
Json encode(const QList<T> &values)
{
    Json out = Json::array();
    for (const T &v : values)
        out.push_back(encode(v));
    return out;
}

} // namespace envelopedetail

/// An envelope with its typed payload. Every constructor function takes the parsed body as a
/// pointer: nullptr stands for an answer without body.
template <class T>
struct ApiResponse : BaseModel {
    using Decoder = std::function<T(const Json &)>;
    using Item = typename envelopedetail::ListItem<T>::type;
    using ItemDecoder = std::function<Item(const Json &)>;

    std::optional<T> data;

    /// The BaseModel part (its errors reach the caller), then `data`: decoder(body["data"]) when
    /// present, decoder(the whole body) when "data" is missing or null. Without a decoder the value
    /// itself (strictly of type T). A failing decode is logged and leaves `data` empty.
    static ApiResponse fromJson(const Json *json, const Decoder &decoder = {})
    {
        ApiResponse r;
        static_cast<BaseModel &>(r) = BaseModel::fromJson(json);
        if (!json || json->is_null())
            return r;
        try {
            const Json *value = jsonread::member(*json, "data");
            if (decoder)
                r.data = value ? decoder(*value) : decoder(*json);
            else if (value)
                r.data = envelopedetail::decodeDefault<T>(*value);
        } catch (...) {
            envelopelog::decodeFailed(std::current_exception(), *json);
            r.data.reset();
        }
        return r;
    }

    /// The BaseModel map plus "data" when present (records through their toJson).
    Json toJson() const
    {
        Json out = BaseModel::toJson();
        if (!data)
            return out;
        try {
            Json encoded = envelopedetail::encode(*data);
            if (!encoded.is_null())
                out["data"] = std::move(encoded);
        } catch (...) {
            envelopelog::serializeFailed(std::current_exception());
        }
        return out;
    }

    /// `data` strictly as T (a missing "data" is not the default: the envelope is no T).
    static ApiResponse simple(const Json *json, T defaultValue)
        requires envelopedetail::Scalar<T>
    {
        if (!json || json->is_null())
            return fromJson(nullptr);
        return fromJson(json, [defaultValue](const Json &value) {
            return value.is_null() ? defaultValue : jsonread::as<T>(value, "data");
        });
    }

    /// `data` read by `fromJsonOfT`; a missing "data" builds T from the envelope's own members.
    static ApiResponse object(const Json *json, const Decoder &fromJsonOfT)
    {
        if (!json || json->is_null())
            return fromJson(nullptr);
        return fromJson(json, fromJsonOfT);
    }
    static ApiResponse object(const Json *json)
        requires envelopedetail::Record<T>
    {
        return object(json, [](const Json &value) { return T::fromJson(value); });
    }

    /// Failed items a list decode takes before it gives up on the rest: a real answer has a few at
    /// most, and a million of them must not hold the UI for seconds of logging.
    static constexpr qsizetype maxBadListItems = 100;

    /// `data` as a list: items that fail to decode are logged and dropped, and after
    /// maxBadListItems of them the rest is left unread (the good items so far are kept); data that
    /// is no array gives an empty list, and so does an answer without body.
    static ApiResponse list(const Json *json, const ItemDecoder &itemFromJson)
        requires envelopedetail::isList<T>
    {
        if (!json || json->is_null()) {
            ApiResponse r = fromJson(nullptr);
            r.data = T{};
            return r;
        }
        return fromJson(json, [&itemFromJson](const Json &value) {
            T out;
            if (!value.is_array())
                return out;
            out.reserve(qsizetype(value.size()));
            qsizetype bad = 0;
            qsizetype read = 0;
            for (const Json &item : value) {
                ++read;
                try {
                    out.append(itemFromJson(item));
                } catch (...) {
                    envelopelog::listItemFailed(std::current_exception(), item);
                    if (++bad == maxBadListItems) {
                        envelopelog::listAbandoned(bad, qsizetype(value.size()) - read);
                        break;
                    }
                }
            }
            return out;
        });
    }
    static ApiResponse list(const Json *json)
        requires envelopedetail::isList<T> && envelopedetail::Record<Item>
    {
        return list(json, [](const Json &value) { return Item::fromJson(value); });
    }

    /// Only the code and message matter; `data` is the raw "data" value.
    static ApiResponse hint(const Json *json)
        requires std::same_as<T, Json>
    {
        return fromJson(json);
    }

    bool operator==(const ApiResponse &) const = default;
};
