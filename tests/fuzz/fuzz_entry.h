// What the decoder targets share: an input parsed as the client parses an answer, handed to one
// record decoder after another. A rejected answer is the expected outcome for most inputs; a
// crash, a sanitizer report or a broken bound is the finding.
#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/log_mask.h"
#include "base/outside_json.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace fuzzentry {

inline std::string_view text(const uint8_t *data, size_t size)
{
    return { reinterpret_cast<const char *>(data), size };
}

/// The input through the bounded parser; a value that comes out deeper than the bound is a fault.
inline Json parsed(const uint8_t *data, size_t size)
{
    Json body = parseOutsideJson(text(data, size));
    if (!body.is_discarded() && nestedDeeperThan(body))
        __builtin_trap();
    return body;
}

/// Runs `decode` and swallows what a decoder may throw on a bad answer.
template <class Decode> void tryDecode(Decode &&decode)
{
    try {
        decode();
    } catch (const std::exception &) {
    }
}

/// `Record::fromJson(body)` for each record, each failure on its own (records take the value,
/// response factories a pointer to it).
template <class... Records, class Body> void decodeEach(const Body &body)
{
    (tryDecode([&] { (void)Records::fromJson(body); }), ...);
}

/// What the client hands a decoder: the parsed answer, or the text itself when it is no JSON.
inline Json answer(const uint8_t *data, size_t size)
{
    Json body = parsed(data, size);
    if (body.is_discarded())
        return Json(toStdString(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))));
    return body;
}

/// What a service receives from the client for a 200 answer: the raw body and its parsed value,
/// the text itself when it is no JSON, or no value when it is not even UTF-8.
inline HttpResponse<Json> clientResponse(const uint8_t *data, size_t size)
{
    HttpResponse<Json> response;
    response.statusCode = 200;
    response.body = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    Json body = parsed(data, size);
    if (!body.is_discarded())
        response.data = std::move(body);
    else if (response.body.isValidUtf8())
        response.data = Json(std::string(text(data, size)));
    return response;
}

/// The walks a log line makes of a value: bounded whatever the value.
inline void logWalks(const Json &body)
{
    if (boundedDump(body).size() > maxDumpChars + 64)
        __builtin_trap();
    (void)jsonread::textForm(body);
}

/// The common entry: parse, decode with every record, and write the value out for a log line.
template <class... Records> int decodeInput(const uint8_t *data, size_t size)
{
    const Json body = parsed(data, size);
    if (body.is_discarded())
        return 0;
    decodeEach<Records...>(body);
    logWalks(body);
    return 0;
}

} // namespace fuzzentry
