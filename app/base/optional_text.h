#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

/// An optional text in the room of a QString: 24 bytes against std::optional's 32, which counts in
/// records kept by the hundred thousand. None is the null string; a text that is there is never
/// null (an empty one is held as a non-null empty string), so "" and none stay apart. Reads and
/// compares as std::optional<QString> does.
class OptionalText {
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) { }
    OptionalText(QString text) : m_text(present(std::move(text))) { }
    OptionalText(std::optional<QString> text) : m_text(text ? present(std::move(*text)) : QString()) { }

    bool has_value() const { return !m_text.isNull(); }
    explicit operator bool() const { return has_value(); }
    /// The text; the null string when there is none.
    const QString &operator*() const { return m_text; }
    const QString *operator->() const { return &m_text; }
    const QString &value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return m_text;
    }
    QString value_or(QString fallback) const { return has_value() ? m_text : std::move(fallback); }
    void reset() { m_text = QString(); }
    QString &emplace(QString text = QString())
    {
        m_text = present(std::move(text));
        return m_text;
    }
    /// The text to rewrite in place (to share its characters), or nullptr when there is none. A
    /// text put there must keep the value, so it is never null.
    QString *editable() { return has_value() ? &m_text : nullptr; }
    operator std::optional<QString>() const { return has_value() ? std::optional<QString>(m_text) : std::nullopt; }

    friend bool operator==(const OptionalText &a, const OptionalText &b)
    {
        return a.has_value() == b.has_value() && a.m_text == b.m_text;
    }
    friend bool operator==(const OptionalText &a, const std::optional<QString> &b) { return a == OptionalText(b); }
    friend bool operator==(const OptionalText &a, const QString &b) { return a.has_value() && a.m_text == b; }
    friend bool operator==(const OptionalText &a, std::nullopt_t) { return !a.has_value(); }

private:
    static QString present(QString text) { return text.isNull() ? QString::fromUtf16(u"", 0) : text; }

    QString m_text;
};
