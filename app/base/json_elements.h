#pragma once

#include "base/json.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The items of the largest array of a large JSON answer, kept as their places in the answer's text
/// and parsed one at a time as a reader walks them (jsonread::forEachItem): the answer is never held
/// as one tree, which costs five times and more the text of records. Only a reader that walks that
/// array through jsonread::forEachItem and jsonread::itemCount (never by index, size or a copy) may
/// be handed an answer split this way.
class JsonElements : public std::enable_shared_from_this<JsonElements> {
public:
    /// An answer split at its largest array: the rest of the value, parsed, with that array empty,
    /// and the array's items.
    struct Split {
        Json rest;
        /// The member names from the top of `rest` to the emptied array.
        std::vector<std::string> path;
        std::shared_ptr<const JsonElements> elements;
    };

    /// Fewer items are read as part of the whole.
    static constexpr std::size_t minItems = 64;

    /// `body` split at its largest array when that array is a member (through members only) of the
    /// outermost object, holds at least a quarter of the text and minItems items; nothing otherwise, or when any part
    /// of the text would not parse whole as outside JSON (parseOutsideJson: malformed, too deep, too many values), so
    /// what the reader gets reads as the whole text would.
    static std::optional<Split> splitLargestArray(const QByteArray &body);

    qsizetype size() const { return qsizetype(m_ranges.size()); }
    /// Item `index`, parsed; throws JsonDecodeError should it not parse.
    Json at(qsizetype index) const;
    /// The length of item `index`'s text.
    std::size_t itemBytes(qsizetype index) const { return m_ranges.at(std::size_t(index)).length; }

    /// The elements `array` stands for on this thread (see Scope), or nullptr.
    static const JsonElements *standingFor(const Json &array);
    /// Whether any array stands for elements on this thread.
    static bool anyStanding();

    /// While it lives, the emptied array at `path` in `rest` stands for `elements` in the reads of
    /// this thread.
    class Scope {
    public:
        Scope(const Json &rest, const std::vector<std::string> &path, const JsonElements *elements);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const Json *m_previousArray;
        const JsonElements *m_previousElements;
    };

private:
    /// Where an item's text lies in the body: 8 bytes an item, against the 16 or more of its text.
    struct Range {
        std::uint32_t at;
        std::uint32_t length;
    };

    /// Shares the answer's body: no copy of the text.
    QByteArray m_text;
    std::vector<Range> m_ranges;
};
