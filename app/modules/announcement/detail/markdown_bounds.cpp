/*
 * Bounds the cost of Markdown before it is parsed: the text is cut first and its markup characters
 * counted after, so only the part that will be shown decides between Markdown and plain text.
 */
#include "modules/announcement/detail/markdown_bounds.h"

bool MarkdownBounds::isMarkup(QChar c)
{
    switch (c.unicode()) {
    case u'*':
    case u'_':
    case u'~':
    case u'`':
    case u'[':
    case u']':
    case u'!':
    case u'<':
    case u'>':
    case u'&':
    case u'|':
    case u'#':
    case u'\\':
        return true;
    default:
        return false;
    }
}

MarkdownBounds::Prepared MarkdownBounds::apply(const QString &markdown)
{
    Prepared prepared;
    prepared.text = markdown.size() > maxChars ? markdown.left(maxChars) + QStringLiteral("…") : markdown;
    int markup = 0;
    for (const QChar c : prepared.text) {
        // Exactly 2000 markup characters still pass; the 2001st settles it and ends the count.
        if (isMarkup(c) && ++markup > maxMarkupChars) {
            prepared.markdown = false;
            break;
        }
    }
    return prepared;
}
