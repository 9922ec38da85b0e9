/*
 * Cuts elements that never show as text, tags included, out of a chapter's HTML in one forward
 * pass: hiddenAt names the element at each "<", and epubVisibleMarkup finds its closing tag and
 * copies what lies between the cuts.
 */
#include "modules/epub_reader/services/epub_html_body.h"

#include <QHash>
#include <QStringView>

namespace {

// isHidden in epub_html_text.cpp lists the same names; keep both alike, or plain text and visible
// markup will disagree.
const QStringList &hiddenElements()
{
    static const QStringList names{ QStringLiteral("head"), QStringLiteral("title"), QStringLiteral("style"),
        QStringLiteral("script"), QStringLiteral("template"), QStringLiteral("noscript") };
    return names;
}

/// The hidden element whose start tag begins at `at` ("<name" followed by a space, "/" or ">").
QString hiddenAt(QStringView html, qsizetype at)
{
    for (const QString &name : hiddenElements()) {
        const qsizetype end = at + 1 + name.size();
        if (end >= html.size() || html.mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The name must end here, or "<header>" would be taken for "<head".
        const QChar next = html.at(end);
        if (next == QLatin1Char('>') || next == QLatin1Char('/') || next.isSpace())
            return name;
    }
    return {};
}

} // namespace

QString epubVisibleMarkup(const QString &html)
{
    const QStringView view(html);
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    // A closing tag once found missing is missing for every later start: one search per name.
    QHash<QString, bool> unclosed;
    while (true) {
        const qsizetype open = view.indexOf(QLatin1Char('<'), from);
        if (open < 0)
            break;
        const QString name = hiddenAt(view, open);
        const qsizetype tagEnd = name.isEmpty() ? -1 : view.indexOf(QLatin1Char('>'), open);
        if (tagEnd < 0) {
            from = open + 1;
            continue;
        }
        if (view.at(tagEnd - 1) == QLatin1Char('/')) { // "<script src=… />": no content
            from = tagEnd + 1;
            continue;
        }
        const QString closing = QStringLiteral("</") + name;
        const qsizetype close = unclosed.value(name) ? -1 : view.indexOf(closing, tagEnd + 1, Qt::CaseInsensitive);
        // Without a closing tag nothing is cut, so the rest of the chapter is not lost.
        if (close < 0) {
            unclosed.insert(name, true);
            from = tagEnd + 1;
            continue;
        }
        // In "a<style>x</style>b" the cut runs from 1 to 17, leaving "ab".
        const qsizetype closeEnd = view.indexOf(QLatin1Char('>'), close);
        const qsizetype resume = closeEnd < 0 ? view.size() : closeEnd + 1;
        out += view.mid(copied, open - copied);
        copied = from = resume;
    }
    // Every cut moves `copied` past 0, so 0 means nothing was removed.
    if (copied == 0)
        return html;
    out += view.mid(copied);
    return out;
}
