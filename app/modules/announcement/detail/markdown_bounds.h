#pragma once

#include <QString>

/// Server Markdown made safe to show on the UI thread. Qt's Markdown reader slows down sharply with
/// the number of markup characters in a long text (40 KB of "*_" took seconds, escaped or not),
/// and announcement bodies are short: the text is cut to `maxChars`, and a text with more than
/// `maxMarkupChars` markup characters is shown as plain text, marks and all.
struct MarkdownBounds {
    static constexpr int maxChars = 20000;
    static constexpr int maxMarkupChars = 2000;

    struct Prepared {
        QString text;
        /// False: show `text` as plain text.
        bool markdown = true;
    };

    static Prepared apply(const QString &markdown);
    /// Characters Markdown may read as markup: emphasis, code, links, pictures, escapes, tables.
    static bool isMarkup(QChar c);
};
