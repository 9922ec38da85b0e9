// Any answer body split at its largest array as the client splits a large answer: whatever is split
// must read, item by item and with the rest, exactly as the whole text parses. And whatever the
// bounded parser reads (long texts it takes from the text itself included), the library reads alike.
#include "base/json.h"
#include "base/json_elements.h"
#include "base/outside_json.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::string_view text(body.constData(), size);
    if (const Json bounded = parseOutsideJson(text); !bounded.is_discarded()) {
        const Json library = Json::parse(text.begin(), text.end(), nullptr, false);
        if (library.is_discarded() || library != bounded)
            __builtin_trap();
    }
    const std::optional<JsonElements::Split> split = JsonElements::splitLargestArray(body);
    if (!split)
        return 0;
    Json whole = parseOutsideJson(text);
    if (whole.is_discarded() || split->elements->size() < qsizetype(JsonElements::minItems))
        __builtin_trap();
    Json *array = &whole;
    for (const std::string &name : split->path) {
        if (!array->is_object() || !array->contains(name))
            __builtin_trap();
        array = &array->at(name);
    }
    if (!array->is_array() || qsizetype(array->size()) != split->elements->size())
        __builtin_trap();
    for (qsizetype i = 0; i < split->elements->size(); ++i) {
        if (split->elements->at(i) != array->at(std::size_t(i)))
            __builtin_trap();
    }
    *array = Json::array();
    if (split->rest != whole)
        __builtin_trap();
    return 0;
}
