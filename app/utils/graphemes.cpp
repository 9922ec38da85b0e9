/*
 * Walks the text from one grapheme boundary to the next with Qt's boundary finder; the positions
 * are UTF-16 offsets, so cuts fall between clusters.
 */
#include "utils/graphemes.h"

#include <QTextBoundaryFinder>

qsizetype Graphemes::count(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    qsizetype last = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 after the last boundary. An "e" plus a combining accent gives 2,
        // then -1: one cluster, nothing left over.
        if (next <= last)
            break;
        ++clusters;
        last = next;
    }
    // The finder gives up on text it cannot segment; count what it did not reach unit by unit.
    return clusters + (text.size() - last);
}

QString Graphemes::left(const QString &text, qsizetype n)
{
    if (n <= 0 || text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // No further boundary, whether at the end or where the finder gave up, so nothing is cut
        // off.
        if (next <= end)
            return text;
        end = next;
    }
    return text.left(end);
}

QString Graphemes::first(const QString &text)
{
    return left(text, 1);
}
