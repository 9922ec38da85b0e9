#include "modules/announcement/detail/markdown_bounds.h"

QString MarkdownBounds::apply(const QString &markdown)
{
    QString text = markdown.size() > maxChars ? markdown.left(maxChars) + QStringLiteral("…") : markdown;
    int marks = 0;
    QString out;
    out.reserve(text.size() + 64);
    bool escaped = false;
    for (const QChar c : text) {
        const bool mark = c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~');
        if (mark && !escaped && ++marks > maxEmphasisMarks)
            out += QLatin1Char('\\');
        escaped = !escaped && c == QLatin1Char('\\');
        out += c;
    }
    return out;
}
