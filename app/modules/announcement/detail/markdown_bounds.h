#pragma once

#include <QString>

/// Server Markdown made safe to parse on the UI thread. Qt's Markdown parser slows down sharply on
/// long runs of emphasis marks (40 KB of "*_" took seconds), and announcement bodies are short:
/// the text is cut to `maxChars`, and emphasis marks beyond `maxEmphasisMarks` are escaped so they
/// show as themselves instead of being matched.
struct MarkdownBounds {
    static constexpr int maxChars = 20000;
    static constexpr int maxEmphasisMarks = 1000;

    static QString apply(const QString &markdown);
};
