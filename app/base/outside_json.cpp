#include "base/outside_json.h"

bool exceedsJsonDepth(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

Json parseOutsideJson(std::string_view text)
{
    if (exceedsJsonDepth(text))
        return Json(Json::value_t::discarded);
    try {
        return Json::parse(text.begin(), text.end(), nullptr, false);
    } catch (...) {
        return Json(Json::value_t::discarded);
    }
}
