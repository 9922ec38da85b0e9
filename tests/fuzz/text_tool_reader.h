// The translate and text-check services' own reading of an answer, reached without a client:
// the shared client class keeps it for its subclasses.
#pragma once

#include "fuzz_entry.h"
#include "modules/text_check/services/text_tool_client.h"

namespace fuzzentry {

struct TextToolReader : TextToolClient {
    using TextToolClient::refusal;
    using TextToolClient::WireAnswer;
    using TextToolClient::wireAnswer;
};

/// A 200 answer and a 400 answer with the same body, as the service reads each; the record must
/// come out or a decode error, never anything else.
template <class Response> void readTextToolAnswer(const uint8_t *data, size_t size)
{
    HttpResponse<Json> response = clientResponse(data, size);
    std::optional<TextToolReader::WireAnswer<Response>> wire;
    tryDecode([&] { wire = TextToolReader::wireAnswer<Response>(response.data ? &*response.data : nullptr); });
    if (!wire || !wire->hasBody)
        return;
    (void)TextToolReader::refusal(*wire, QStringLiteral("Bad Request"));
    if (wire->logged.size() > maxDumpChars + 64)
        __builtin_trap();
    logWalks(*response.data);
}

} // namespace fuzzentry
