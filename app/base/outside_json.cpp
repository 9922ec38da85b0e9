#include "base/outside_json.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// What one pass over the text tells before anything is built: whether it nests too deep or holds
/// too many values, and how many items each object or array holds (in the order they open), so
/// every container is allocated once at its size. For malformed text the counts may be wrong; the
/// parse refuses such text anyway, and a wrong count costs only a regrown vector.
struct TextShape {
    bool tooDeep = false;
    bool tooMany = false;
    std::vector<std::uint32_t> counts;
};

TextShape scanShape(std::string_view text)
{
    TextShape shape;
    std::vector<std::size_t> open;
    std::size_t values = 1;
    bool inString = false;
    bool escaped = false;
    bool first = false;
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
        if (first && !isJsonBlank(c)) {
            first = false;
            if (c != ']' && c != '}') {
                shape.counts[open.back()] = 1;
                ++values;
            }
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (open.size() >= std::size_t(maxJsonDepth)) {
                shape.tooDeep = true;
                return shape;
            }
            open.push_back(shape.counts.size());
            shape.counts.push_back(0);
            first = true;
            break;
        case ']':
        case '}':
            if (!open.empty())
                open.pop_back();
            break;
        case ',':
            if (!open.empty()) {
                ++shape.counts[open.back()];
                ++values;
            }
            break;
        default:
            break;
        }
        if (values > maxJsonValues) {
            shape.tooMany = true;
            return shape;
        }
    }
    return shape;
}

/// Builds the parsed value in place, as the library's own builder does (a repeated key keeps its
/// first place and takes the last value), with less held and less work: texts are moved out of the
/// lexer rather than copied, every object and array is allocated once at the size the scan counted
/// (no slack, and no member copied when a vector grows), and a large object finds a repeated key
/// through a compact index. The library's ordered object looks every key up by a linear search,
/// which made an object of many keys quadratic to parse: 40,000 keys took seconds.
class CompactBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;
    using Members = Json::object_t::Container;

    explicit CompactBuilder(std::vector<std::uint32_t> counts) : m_counts(std::move(counts)) { }

    bool null() { return add(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return add(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) { return add(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return add(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t &) { return add(Json(value)) != nullptr; }
    bool string(string_t &value) { return add(Json(std::move(value))) != nullptr; }
    // JSON text has no binary values.
    bool binary(binary_t &) { return false; }
    bool start_object(std::size_t)
    {
        Json *object = add(Json(Json::value_t::object));
        members(*object).reserve(nextCount());
        m_open.push_back(object);
        return true;
    }
    bool key(string_t &name)
    {
        members(*m_open.back()).emplace_back(std::move(name), nullptr);
        return true;
    }
    bool end_object()
    {
        foldRepeatedKeys(members(*m_open.back()));
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        Json *array = add(Json(Json::value_t::array));
        array->get_ref<Json::array_t &>().reserve(nextCount());
        m_open.push_back(array);
        return true;
    }
    bool end_array()
    {
        m_open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        m_error = error.what();
        return false;
    }

    /// The value, once the whole text was read without an error.
    Json take() { return m_done ? std::move(m_root) : Json(Json::value_t::discarded); }
    const std::string &error() const { return m_error; }

private:
    static Members &members(Json &object)
    {
        // The ordered object is a vector of members underneath: filled as one.
        return static_cast<Members &>(object.get_ref<Json::object_t &>());
    }
    std::size_t nextCount() { return m_nextContainer < m_counts.size() ? m_counts[m_nextContainer++] : 0; }

    /// Places `value` in the open container (an array's next item, or the value of the object's
    /// last key); where it now lives. A container's place stays valid while it is open: nothing is
    /// added to its parent before it closes.
    Json *add(Json &&value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            m_done = true;
            return &m_root;
        }
        Json &open = *m_open.back();
        if (open.is_array()) {
            auto &items = open.get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        Json &slot = members(open).back().second;
        slot = std::move(value);
        return &slot;
    }

    /// A repeated key keeps its first place and takes the last value.
    static void foldRepeatedKeys(Members &all)
    {
        if (!hasRepeatedKey(all))
            return;
        // Each name's place among the kept members: its first occurrence, in order.
        std::unordered_map<std::string_view, std::size_t> at;
        for (const auto &member : all)
            at.try_emplace(member.first, at.size());
        Members folded;
        folded.reserve(at.size());
        for (auto &member : all) {
            const std::size_t place = at.find(member.first)->second;
            if (place == folded.size())
                folded.emplace_back(member.first, std::move(member.second));
            else
                folded[place].second = std::move(member.second);
        }
        all.swap(folded);
    }

    static bool hasRepeatedKey(const Members &all)
    {
        const std::size_t count = all.size();
        constexpr std::size_t kIndexFrom = 16;
        if (count <= kIndexFrom) {
            for (std::size_t i = 1; i < count; ++i) {
                for (std::size_t m = 0; m < i; ++m) {
                    if (all[m].first == all[i].first)
                        return true;
                }
            }
            return false;
        }
        // Open addressing over member positions: 4 bytes a slot, at most half full.
        std::size_t size = 1;
        while (size < 2 * count)
            size <<= 1;
        constexpr std::uint32_t kEmpty = UINT32_MAX;
        std::vector<std::uint32_t> index(size, kEmpty);
        const std::hash<std::string_view> hash;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view name = all[i].first;
            for (std::size_t h = hash(name) & (size - 1);; h = (h + 1) & (size - 1)) {
                if (index[h] == kEmpty) {
                    index[h] = std::uint32_t(i);
                    break;
                }
                if (all[index[h]].first == name)
                    return true;
            }
        }
        return false;
    }

    std::vector<std::uint32_t> m_counts;
    std::size_t m_nextContainer = 0;
    std::vector<Json *> m_open;
    Json m_root;
    bool m_done = false;
    std::string m_error;
};

/// `text` parsed by the builder above; `why` gets the parser's message when it fails.
Json parseCompact(std::string_view text, std::vector<std::uint32_t> counts, std::string *why)
{
    CompactBuilder builder(std::move(counts));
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

/// The scan, then the parse; `why` (when given) gets the reason of a refusal.
Json parseBounded(std::string_view text, std::string *why)
{
    TextShape shape = scanShape(text);
    if (shape.tooDeep || shape.tooMany) {
        if (why)
            *why = shape.tooDeep ? "nested deeper than " + std::to_string(maxJsonDepth) + " levels"
                                 : "more than " + std::to_string(maxJsonValues) + " values";
        return Json(Json::value_t::discarded);
    }
    return parseCompact(text, std::move(shape.counts), why);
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
    return parseBounded(text, &why);
}

Json parseOutsideJson(std::string_view text)
{
    return parseBounded(text, nullptr);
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
