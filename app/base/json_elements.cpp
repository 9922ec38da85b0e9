#include "base/json_elements.h"

#include "base/outside_json.h"

#include <cstdint>
#include <string_view>

namespace {

thread_local const Json *t_array = nullptr;
thread_local const JsonElements *t_elements = nullptr;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The index just past the text that opens at `at` (a quote), or text.size() when it never ends.
std::size_t pastString(std::string_view text, std::size_t at)
{
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

/// Where the largest array reached through members of the outermost object opens and closes, and
/// its path. Without recursion: the text is outside input.
struct Largest {
    std::size_t open = 0;
    std::size_t close = 0;
    std::vector<std::string> path;
};

std::optional<Largest> findLargestArray(std::string_view text)
{
    struct Frame {
        bool object;
        std::size_t open;
        /// Reached from the top through object members whose names read as they are written.
        bool keyed;
        bool expectKey;
        bool keyUsable;
        std::string_view key;
    };
    std::vector<Frame> stack;
    std::optional<Largest> best;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            const std::size_t end = pastString(text, at);
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                Frame &top = stack.back();
                const std::string_view name = text.substr(at + 1, end - at - 2 < text.size() ? end - at - 2 : 0);
                top.key = name;
                top.keyUsable = name.find('\\') == std::string_view::npos;
                top.expectKey = false;
            }
            at = end - 1;
            continue;
        }
        switch (c) {
        case '{':
        case '[': {
            const bool keyed
                = stack.empty() ? c == '{' : stack.back().object && stack.back().keyed && stack.back().keyUsable;
            stack.push_back({ c == '{', at, keyed, c == '{', false, {} });
            break;
        }
        case '}':
        case ']': {
            if (stack.empty())
                return std::nullopt;
            const Frame closed = stack.back();
            stack.pop_back();
            if (!closed.object && closed.keyed && !stack.empty()
                && (!best || at - closed.open > best->close - best->open)) {
                Largest found{ closed.open, at, {} };
                for (const Frame &f : stack)
                    found.path.emplace_back(f.key);
                best = std::move(found);
            }
            break;
        }
        case ',':
            if (!stack.empty() && stack.back().object)
                stack.back().expectKey = true;
            break;
        default:
            break;
        }
    }
    return best;
}

/// Calls `place(from, to)` for each item of the array between `open` and `close` (its brackets),
/// blanks trimmed.
template <class Place> void itemPlaces(std::string_view text, std::size_t open, std::size_t close, const Place &place)
{
    std::size_t begin = open + 1;
    int depth = 0;
    bool any = false;
    for (std::size_t at = open + 1; at <= close; ++at) {
        const char c = text[at];
        if (c == '"') {
            at = pastString(text, at) - 1;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if ((c == ',' && depth == 0) || at == close) {
            std::size_t from = begin;
            std::size_t to = at;
            while (from < to && isBlank(text[from]))
                ++from;
            while (to > from && isBlank(text[to - 1]))
                --to;
            // An empty array has no item; any other empty place is malformed, and refused below.
            if (!(at == close && !any && from == to)) {
                place(from, to);
                any = true;
            }
            begin = at + 1;
        }
    }
}

} // namespace

std::optional<JsonElements::Split> JsonElements::splitLargestArray(const QByteArray &body)
{
    const std::string_view text(body.constData(), std::size_t(body.size()));
    // The parser takes a NUL byte for the end of its text, so an item with one after it reads
    // alone where the whole text does not: such a text is read whole, as it always was.
    // Places are kept in 32 bits: far beyond any answer the client takes.
    if (text.size() > UINT32_MAX || !withinOutsideBounds(text) || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::optional<Largest> largest = findLargestArray(text);
    // Smaller, its items as trees would cost less than the copy of the rest taken below.
    if (!largest || (largest->close - largest->open) * 4 < text.size())
        return std::nullopt;
    auto elements = std::make_shared<JsonElements>();
    elements->m_text = body;
    // Counted first, so the places are made at their number: they live as long as the answer's
    // records are read, when an answer holds the most.
    std::size_t count = 0;
    itemPlaces(text, largest->open, largest->close, [&count](std::size_t, std::size_t) { ++count; });
    // A few large items gain nothing: each would be one large tree all the same.
    if (count < minItems)
        return std::nullopt;
    elements->m_ranges.reserve(count);
    itemPlaces(text, largest->open, largest->close, [&elements](std::size_t from, std::size_t to) {
        elements->m_ranges.push_back({ std::uint32_t(from), std::uint32_t(to - from) });
    });
    // Each item must read as it would within the whole text; parsed and let go, one at a time.
    for (const Range &range : elements->m_ranges) {
        if (parseOutsideJson(text.substr(range.at, range.length)).is_discarded())
            return std::nullopt;
    }
    std::string restText;
    restText.reserve(text.size() - (largest->close - largest->open));
    restText.append(text.substr(0, largest->open + 1));
    restText.append(text.substr(largest->close));
    Split split{ parseOutsideJson(restText), largest->path, std::move(elements) };
    // The emptied array must be what the rest holds there (a repeated name keeps its last value).
    const Json *node = &split.rest;
    for (const std::string &name : split.path) {
        if (!node->is_object())
            return std::nullopt;
        const auto it = node->find(name);
        if (it == node->end())
            return std::nullopt;
        node = &*it;
    }
    if (!node->is_array() || !node->empty())
        return std::nullopt;
    return split;
}

Json JsonElements::at(qsizetype index) const
{
    const Range &range = m_ranges.at(std::size_t(index));
    std::string why;
    Json item = parseOutsideJson(std::string_view(m_text.constData() + range.at, range.length), why);
    if (item.is_discarded())
        throw JsonDecodeError("array item " + std::to_string(index) + ": " + why);
    return item;
}

bool JsonElements::anyStanding()
{
    return t_array != nullptr;
}

const JsonElements *JsonElements::standingFor(const Json &array)
{
    return t_array == &array ? t_elements : nullptr;
}

JsonElements::Scope::Scope(const Json &rest, const std::vector<std::string> &path, const JsonElements *elements)
    : m_previousArray(t_array), m_previousElements(t_elements)
{
    const Json *node = &rest;
    for (const std::string &name : path) {
        const auto it = node->is_object() ? node->find(name) : node->end();
        if (it == node->end())
            return;
        node = &*it;
    }
    t_array = node;
    t_elements = elements;
}

JsonElements::Scope::~Scope()
{
    t_array = m_previousArray;
    t_elements = m_previousElements;
}
