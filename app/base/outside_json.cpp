#include "base/outside_json.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

/// Builds a parsed value as the library's own builder does (a repeated key keeps its first place
/// and takes the last value) with less held and less work: texts are moved out of the lexer rather
/// than copied, an array keeps the items where they were read (no second copy), objects get
/// exactly their size, and a large object finds a repeated key through
/// a hash index. The library's ordered object looks every key up by a linear search, which made an
/// object of many keys quadratic to parse: 40,000 keys took seconds.
class CompactBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return add(Json(value)); }
    bool string(string_t &value) { return add(Json(std::move(value))); }
    // JSON text has no binary values.
    bool binary(binary_t &) { return false; }
    bool start_object(std::size_t)
    {
        m_open.emplace_back();
        return true;
    }
    bool key(string_t &name)
    {
        m_open.back().keys.push_back(std::move(name));
        return true;
    }
    bool end_object()
    {
        Open open = std::move(m_open.back());
        m_open.pop_back();
        Json object(Json::value_t::object);
        // The ordered object is a vector of members underneath: filled as one.
        auto &members = static_cast<Json::object_t::Container &>(object.get_ref<Json::object_t &>());
        const std::size_t count = open.keys.size();
        members.reserve(count);
        // Past a few members a repeated key is found by hashing; the positions stay valid, as the
        // members never outgrow what was reserved.
        constexpr std::size_t kIndexFrom = 16;
        std::unordered_map<std::string_view, std::size_t> index;
        if (count > kIndexFrom)
            index.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::string &name = open.keys[i];
            Json &value = open.values[i];
            std::optional<std::size_t> at;
            if (count > kIndexFrom) {
                const auto found = index.find(name);
                if (found != index.end())
                    at = found->second;
            } else {
                for (std::size_t m = 0; m < members.size(); ++m) {
                    if (members[m].first == name) {
                        at = m;
                        break;
                    }
                }
            }
            if (at) {
                members[*at].second = std::move(value);
                continue;
            }
            members.emplace_back(std::move(name), std::move(value));
            if (count > kIndexFrom)
                index.emplace(members.back().first, members.size() - 1);
        }
        return add(std::move(object));
    }
    bool start_array(std::size_t)
    {
        m_open.emplace_back();
        return true;
    }
    bool end_array()
    {
        Open open = std::move(m_open.back());
        m_open.pop_back();
        Json array(Json::value_t::array);
        array.get_ref<Json::array_t &>() = std::move(open.values);
        return add(std::move(array));
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        m_error = error.what();
        return false;
    }

    /// The value, once the whole text was read without an error.
    Json take() { return m_values.size() == 1 ? std::move(m_values.front()) : Json(Json::value_t::discarded); }
    const std::string &error() const { return m_error; }

private:
    /// An open object or array: its values as read, and an object's keys beside them.
    struct Open {
        Json::array_t values;
        std::vector<std::string> keys;
    };
    bool add(Json &&value)
    {
        (m_open.empty() ? m_values : m_open.back().values).push_back(std::move(value));
        return true;
    }

    /// The outermost value once read.
    std::vector<Json> m_values;
    std::vector<Open> m_open;
    std::string m_error;
};

/// `text` parsed by the builder above; `why` gets the parser's message when it fails.
Json parseCompact(std::string_view text, std::string *why)
{
    CompactBuilder builder;
    bool read = false;
    try {
        read = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception &e) {
        if (why)
            *why = e.what();
        return Json(Json::value_t::discarded);
    }
    if (!read) {
        if (why)
            *why = builder.error().empty() ? std::string("unreadable JSON") : builder.error();
        return Json(Json::value_t::discarded);
    }
    return builder.take();
}

} // namespace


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
    return parseCompact(text, &why);
}

Json parseOutsideJson(std::string_view text)
{
    if (exceedsJsonDepth(text))
        return Json(Json::value_t::discarded);
    return parseCompact(text, nullptr);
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
