#include "base/outside_json.h"

#include <vector>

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

Json parseOutsideJson(std::string_view text, std::string &why)
{
    if (exceedsJsonDepth(text)) {
        why = "nested deeper than " + std::to_string(maxJsonDepth) + " levels";
        return Json(Json::value_t::discarded);
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception &e) {
        why = e.what();
    } catch (...) {
        why = "unreadable JSON";
    }
    return Json(Json::value_t::discarded);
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

Json parseOutsideBody(const QByteArray &body)
{
    return parseOutsideJson(std::string_view(body.constData(), std::size_t(body.size())));
}

bool nestedDeeperThan(const Json &value, int limit)
{
    // Depth-first with an explicit stack of positions inside the open containers.
    struct Frame {
        Json::const_iterator at;
        Json::const_iterator end;
    };
    if (!value.is_structured())
        return false;
    std::vector<Frame> stack;
    stack.push_back({ value.cbegin(), value.cend() });
    while (!stack.empty()) {
        if (int(stack.size()) > limit)
            return true;
        Frame &top = stack.back();
        if (top.at == top.end) {
            stack.pop_back();
            continue;
        }
        const Json &child = *top.at;
        ++top.at;
        if (child.is_structured())
            stack.push_back({ child.cbegin(), child.cend() });
    }
    return false;
}
