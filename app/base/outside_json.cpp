#include "base/outside_json.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Texts at least this long are taken from the JSON text directly rather than through the
/// library's lexer, which keeps two growing copies of every text it reads (its token and the raw
/// characters for its error messages): a text of megabytes held about four times its size.
constexpr std::size_t kLongTextBytes = 1024;

/// A text of the JSON that is taken from it directly: the `ordinal`th text (keys and values
/// counted together, in order), its bytes between the quotes at [begin, end); with escapes, it
/// reads as `length` bytes once they are decoded.
struct LongText {
    std::size_t ordinal;
    std::size_t begin;
    std::size_t end;
    bool escaped = false;
    std::size_t length = 0;
};

/// Whether the bytes of a text without escapes read as themselves: well-formed UTF-8 (the ranges
/// of RFC 3629, as the library checks them) and no control character.
bool isPlainText(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    const auto within
        = [&](int at, unsigned char low, unsigned char high) { return end - p > at && p[at] >= low && p[at] <= high; };
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x20)
            return false;
        int length = 1;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = within(1, 0x80, 0xBF) ? 2 : 0;
        else if (c == 0xE0)
            length = within(1, 0xA0, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            length = within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xED)
            length = within(1, 0x80, 0x9F) && within(2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xF0)
            length = within(1, 0x90, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3)
            length = within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
        else if (c == 0xF4)
            length = within(1, 0x80, 0x8F) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
        else
            length = 0;
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The code unit of the four hex digits at `at`, or -1.
long hexUnit(std::string_view bytes, std::size_t at)
{
    if (bytes.size() - at < 4)
        return -1;
    long unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = hexValue(bytes[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void appendUtf8(std::string &out, unsigned long point)
{
    if (point < 0x80) {
        out += char(point);
    } else if (point < 0x800) {
        out += char(0xC0 | (point >> 6));
        out += char(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += char(0xE0 | (point >> 12));
        out += char(0x80 | ((point >> 6) & 0x3F));
        out += char(0x80 | (point & 0x3F));
    } else {
        out += char(0xF0 | (point >> 18));
        out += char(0x80 | ((point >> 12) & 0x3F));
        out += char(0x80 | ((point >> 6) & 0x3F));
        out += char(0x80 | (point & 0x3F));
    }
}

/// The character a one-letter escape stands for, or 0 for a letter that is no escape.
char escapedCharacter(char kind)
{
    switch (kind) {
    case '"':
    case '\\':
    case '/':
        return kind;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

/// The bytes of a text with escapes, decoded as the library decodes them, into `out` when given;
/// the decoded length, or nothing for text the library would refuse (a bad escape, a lone
/// surrogate, malformed UTF-8 or a control character), which the lexer then reads to tell why.
std::optional<std::size_t> unescaped(std::string_view bytes, std::string *out)
{
    std::size_t length = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t slash = bytes.find('\\', at);
        const std::string_view run = bytes.substr(at, (slash == std::string_view::npos ? bytes.size() : slash) - at);
        if (!isPlainText(run))
            return std::nullopt;
        length += run.size();
        if (out)
            out->append(run);
        if (slash == std::string_view::npos)
            break;
        if (slash + 1 >= bytes.size())
            return std::nullopt;
        const char kind = bytes[slash + 1];
        at = slash + 2;
        if (kind != 'u') {
            const char plain = escapedCharacter(kind);
            if (plain == 0)
                return std::nullopt;
            ++length;
            if (out)
                *out += plain;
            continue;
        }
        const long unit = hexUnit(bytes, at);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return std::nullopt;
        at += 4;
        unsigned long point = static_cast<unsigned long>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (bytes.substr(at, 2) != "\\u")
                return std::nullopt;
            const long low = hexUnit(bytes, at + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            at += 6;
            point = 0x10000 + ((static_cast<unsigned long>(unit) - 0xD800) << 10)
                + (static_cast<unsigned long>(low) - 0xDC00);
        }
        length += point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
        if (out)
            appendUtf8(*out, point);
    }
    return length;
}

/// What one pass over the text tells before anything is built: whether it nests too deep or holds
/// too many values, and how many items each object or array holds (in the order they open), so
/// every container is allocated once at its size. For malformed text the counts may be wrong; the
/// parse refuses such text anyway, and a wrong count costs only a regrown vector.
struct TextShape {
    bool tooDeep = false;
    bool tooMany = false;
    std::vector<std::uint32_t> counts;
    /// Long texts (keys or values) the parser is spared: their bytes need no decoding, so they are
    /// copied from the text at their size once the parser reaches them. Ordered by position.
    std::vector<LongText> longTexts;
};

TextShape scanShape(std::string_view text)
{
    TextShape shape;
    std::vector<std::size_t> open;
    std::size_t values = 1;
    bool inString = false;
    bool escaped = false;
    bool first = false;
    bool hasEscape = false;
    std::size_t texts = 0;
    std::size_t textBegin = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
                hasEscape = true;
            } else if (c == '"') {
                inString = false;
                const std::string_view bytes = text.substr(textBegin, at - textBegin);
                if (bytes.size() >= kLongTextBytes) {
                    if (!hasEscape && isPlainText(bytes)) {
                        shape.longTexts.push_back({ texts, textBegin, at });
                    } else if (hasEscape) {
                        // Decoded here at its length: the lexer would grow it by doubling.
                        if (const std::optional<std::size_t> length = unescaped(bytes, nullptr))
                            shape.longTexts.push_back({ texts, textBegin, at, true, *length });
                    }
                }
                ++texts;
            }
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
            hasEscape = false;
            textBegin = at + 1;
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

    CompactBuilder(std::vector<std::uint32_t> counts, std::string_view text, std::vector<LongText> longTexts)
        : m_counts(std::move(counts)), m_text(text), m_longTexts(std::move(longTexts))
    {
    }

    bool null() { return add(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return add(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) { return add(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return add(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t &) { return add(Json(value)) != nullptr; }
    bool string(string_t &value) { return add(Json(nextText(value))) != nullptr; }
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
        members(*m_open.back()).emplace_back(nextText(name), nullptr);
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

    const std::vector<LongText> &longTexts() const { return m_longTexts; }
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

    /// The text the lexer just read: its own (moved out), or for a long one, the bytes it was
    /// spared, copied at their size.
    string_t nextText(string_t &lexed)
    {
        const std::size_t ordinal = m_texts++;
        if (m_nextLong < m_longTexts.size() && m_longTexts[m_nextLong].ordinal == ordinal) {
            const LongText &spared = m_longTexts[m_nextLong++];
            const std::string_view bytes = m_text.substr(spared.begin, spared.end - spared.begin);
            if (!spared.escaped)
                return string_t(bytes);
            string_t decoded;
            decoded.reserve(spared.length);
            unescaped(bytes, &decoded);
            return decoded;
        }
        return std::move(lexed);
    }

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
    std::string_view m_text;
    std::vector<LongText> m_longTexts;
    std::size_t m_nextLong = 0;
    std::size_t m_texts = 0;
    std::vector<Json *> m_open;
    Json m_root;
    bool m_done = false;
    std::string m_error;
};

/// The characters of the text as the lexer is given them: a long text's bytes are skipped, so it
/// reads an empty text there.
class SparingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    SparingIterator() = default;
    SparingIterator(std::string_view text, std::size_t at, const std::vector<LongText> *skipped)
        : m_text(text.data()), m_at(at), m_skipped(skipped)
    {
    }
    reference operator*() const { return m_text[m_at]; }
    SparingIterator &operator++()
    {
        ++m_at;
        if (m_skipped && m_next < m_skipped->size() && (*m_skipped)[m_next].begin == m_at)
            m_at = (*m_skipped)[m_next++].end;
        return *this;
    }
    SparingIterator operator++(int)
    {
        SparingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const SparingIterator &other) const { return m_at == other.m_at; }
    bool operator!=(const SparingIterator &other) const { return m_at != other.m_at; }

private:
    const char *m_text = nullptr;
    std::size_t m_at = 0;
    const std::vector<LongText> *m_skipped = nullptr;
    std::size_t m_next = 0;
};

/// `text` parsed by the builder above; `why` gets the parser's message when it fails.
Json parseCompact(
    std::string_view text, std::vector<std::uint32_t> counts, std::vector<LongText> longTexts, std::string *why)
{
    const bool spares = !longTexts.empty();
    CompactBuilder builder(std::move(counts), text, std::move(longTexts));
    const std::vector<LongText> *skipped = spares ? &builder.longTexts() : nullptr;
    bool read = false;
    std::string failure;
    try {
        read
            = Json::sax_parse(SparingIterator(text, 0, skipped), SparingIterator(text, text.size(), skipped), &builder);
        if (!read)
            failure = builder.error().empty() ? std::string("unreadable JSON") : builder.error();
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (read)
        return builder.take();
    // The message names the place of the fault, which the skipped bytes would move: the library
    // reads the whole text again to tell it (malformed answers only).
    if (spares)
        return parseCompact(text, {}, {}, why);
    if (why)
        *why = failure;
    return Json(Json::value_t::discarded);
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
    return parseCompact(text, std::move(shape.counts), std::move(shape.longTexts), why);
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

bool withinOutsideBounds(std::string_view text)
{
    const TextShape shape = scanShape(text);
    return !shape.tooDeep && !shape.tooMany;
}

Json parseStoredJson(const QString &stored, qsizetype maxChars, std::string &why)
{
    if (stored.size() > maxChars) {
        why = std::to_string(stored.size()) + " characters, more than " + std::to_string(maxChars);
        return Json(Json::value_t::discarded);
    }
    const std::string utf8 = stored.toStdString();
    return parseOutsideJson(utf8, why);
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
