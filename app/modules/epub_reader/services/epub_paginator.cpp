#include "modules/epub_reader/services/epub_paginator.h"

#include "design/app_font.h"
#include "modules/epub_reader/services/epub_html_text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

EpubPaginator::EpubPaginator(double fontSize, double lineHeight, double pagePadding, double textScale)
    : m_engine(EpubBodyStyle{ fontSize, lineHeight, textScale }), m_fontSize(fontSize), m_padding(pagePadding),
      m_scale(textScale)
{
}

QFont EpubPaginator::titleFont(double fontSize, double textScale)
{
    QFont f;
    f.setFamilies(AppFont::families());
    f.setPixelSize(qMax(1, int(std::lround((fontSize + 6) * textScale))));
    f.setBold(true);
    return f;
}

QFont EpubPaginator::footerFont(double textScale)
{
    QFont f;
    f.setFamilies(AppFont::families());
    f.setPixelSize(qMax(1, int(std::lround(10 * textScale))));
    return f;
}

QString EpubPaginator::_extractPlainText(const QString &html)
{
    return EpubHtmlText::plainText(html);
}

EpubPaginator::Geometry EpubPaginator::geometry(QSizeF pageArea) const
{
    Geometry g;
    g.contentWidth = pageArea.width() - 2 * m_padding;
    g.footerReserve = EpubTextEngine::singleLineHeight(footerFont(m_scale)) + 8;
    g.titleBlock = titleLineHeight(m_fontSize, m_scale) + 20;
    g.bodyHeight = pageArea.height() - 2 * m_padding - g.footerReserve;
    return g;
}

int EpubPaginator::snapToGrapheme(QStringView text, int start, int end)
{
    if (end <= start || end >= text.size())
        return end;
    // A finder over a window around the cut: its set-up costs the window, not the chapter. The
    // window's first character counts as a boundary, so it widens until a real one lies inside.
    for (int reach = 32;; reach *= 2) {
        const int from = qMax(start, end - reach);
        const int to = int(qMin<qsizetype>(text.size(), qsizetype(end) + 4));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(from, to - from));
        finder.setPosition(end - from);
        if (finder.isAtBoundary())
            return end;
        const qsizetype back = finder.toPreviousBoundary();
        if (back > 0)
            return from + int(back);
        if (from == start)
            return end;
    }
}

int EpubPaginator::pageCap(int s, int L, double w, double h) const
{
    const double f = m_fontSize * m_scale;
    const double k = m_engine.style().lineHeightFactor;
    const auto floorOrZero = [](double v) { return std::isfinite(v) && v > 0 ? std::floor(v) : 0.0; };
    const double E = floorOrZero(w / (0.6 * f)) * floorOrZero(h / (f * k));
    return int(qBound<double>(s, s + std::trunc(2.5 * E), L));
}

EpubPaginator::Fit EpubPaginator::_getTextForPage(const QString &text, int s, double w, double h) const
{
    const int L = int(text.size());
    if (s >= L)
        return { QString(), L };
    const double f = m_fontSize * m_scale;
    const double k = m_engine.style().lineHeightFactor;
    const auto floorOrZero = [](double v) { return std::isfinite(v) && v > 0 ? std::floor(v) : 0.0; };
    const double E = floorOrZero(w / (0.6 * f)) * floorOrZero(h / (f * k));
    const auto clampEnd = [&](double v) { return int(qBound<double>(s, v, L)); };
    const QStringView all(text);
    // One layout of the longest slice a page may take tells where its last fitting line ends: a
    // page ends there, which costs one layout instead of a bisection's dozen. The slice cut at a
    // line end wraps into the same lines, so it fits as drawn.
    const int cap = clampEnd(s + std::trunc(2.5 * E));
    if (cap > s && w > 0) {
        const int lines = m_engine.linesIn(h);
        const qsizetype end = m_engine.endOfLines(all.mid(s, cap - s), w, lines);
        const int candidate = end < 0 ? cap : s + int(end);
        if (candidate > s) {
            const int snapped = snapToGrapheme(text, s, candidate);
            return { text.mid(s, snapped - s), snapped };
        }
    }
    int e = clampEnd(s + std::trunc(0.8 * E));
    int low, high, best;
    if (!m_engine.fits(all.mid(s, e - s), w, h)) {
        low = s;
        high = e;
        best = s;
    } else {
        low = e;
        high = clampEnd(s + std::trunc(2.5 * E));
        best = e;
    }
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (!m_engine.fits(all.mid(s, mid - s), w, h)) {
            high = mid - 1;
        } else {
            low = mid;
            best = mid;
        }
    }
    if (best > s) {
        const int end = snapToGrapheme(text, s, best);
        return { text.mid(s, end - s), end };
    }
    // Not even the shortest slice fits: take the first line, or a cut of the rest.
    const QStringView rest = all.mid(s);
    const auto cut = [&]() -> Fit {
        const int end = snapToGrapheme(text, s, s + int(qMin<qsizetype>(rest.size(), 100)));
        return { text.mid(s, end - s), end, true, false };
    };
    const qsizetype firstBreak = rest.indexOf(QLatin1Char('\n'));
    if (firstBreak < 0)
        return cut();
    const QStringView firstLine = rest.left(firstBreak);
    // An empty first line would make an empty page, which ends the chapter: cut instead.
    if (firstLine.isEmpty() || !m_engine.fits(firstLine, w, h))
        return cut();
    return { firstLine.toString(), s + int(firstLine.size()) + 1, true, true };
}

void EpubPaginator::step(Cursor &cursor, const QString &plainText, QSizeF pageArea, const std::optional<QString> &title,
    bool showTitle, QList<PageEntry> &out) const
{
    if (cursor.done)
        return;
    if (!cursor.shaped)
        cursor.shaped = EpubTextEngine::needsShaping(plainText);
    m_engine.setShaping(*cursor.shaped);
    if (plainText.isEmpty()) {
        out.append({ QStringView(), showTitle ? title : std::nullopt, 0 });
        cursor.done = true;
        return;
    }
    const Geometry g = geometry(pageArea);
    const bool titled = cursor.page == 0 && showTitle;
    const double available = g.bodyHeight - (titled ? g.titleBlock : 0);
    const Fit fit = _getTextForPage(plainText, cursor.offset, g.contentWidth, available);
    // Every fit is a slice of the text from the cursor on.
    out.append({ QStringView(plainText).mid(cursor.offset, fit.text.size()), titled ? title : std::nullopt,
        cursor.offset, fit.fallBack, fit.droppedBreak });
    ++cursor.page;
    cursor.offset = fit.nextOffset;
    cursor.done = fit.text.isEmpty() || cursor.offset >= plainText.size();
}

void EpubPaginator::cut(Cursor &cursor, const QString &text, QSizeF pageArea, const std::optional<QString> &title,
    bool showTitle, QList<PageEntry> &out, int maxPages, const std::atomic_bool *stop) const
{
    if (cursor.done || maxPages == 0)
        return;
    if (!cursor.shaped)
        cursor.shaped = EpubTextEngine::needsShaping(text);
    m_engine.setShaping(*cursor.shaped);
    if (text.isEmpty()) {
        step(cursor, text, pageArea, title, showTitle, out);
        return;
    }
    const Geometry g = geometry(pageArea);
    const double w = g.contentWidth;
    const int L = int(text.size());
    // One layout of a run of text from a page start gives the line ends of several pages: a page
    // that starts at a line end wraps into the same lines as that run did from there on.
    QList<qsizetype> ends; // absolute line ends of the run
    int runEnd = 0;
    bool lastLineWhole = false;
    int line = -1; // the run's line that starts at the cursor; -1: lay out a new run
    int added = 0;
    while (!cursor.done && (maxPages < 0 || added < maxPages)) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        const int s = cursor.offset;
        const bool titled = cursor.page == 0 && showTitle;
        const double h = g.bodyHeight - (titled ? g.titleBlock : 0);
        const int lines = m_engine.linesIn(h);
        const int cap = pageCap(s, L, w, h);
        if (lines < 1 || !(w > 0) || cap <= s) {
            // No line fits: the fit search and its fall-back decide.
            step(cursor, text, pageArea, title, showTitle, out);
            ++added;
            line = -1;
            continue;
        }
        // A run of two pages' cap (some five pages of prose), or of one page when that is all that
        // is wanted: the first page of a book lays out little more than itself (the cap is 2.5
        // estimated pages, and a page of prose holds about one). A longer run is shaped at once:
        // with four pages' cap, six threads held 4 MB more for 10 MB of text, and were 10 % faster.
        const int wanted = maxPages < 0 ? 2 : qBound(1, maxPages - added, 2);
        const int firstSpan = wanted == 1 ? (cap - s) * 3 / 5 : wanted * (cap - s);
        for (int span = firstSpan; line < 0; span *= 2) {
            runEnd = int(qMin<qint64>(L, qint64(s) + qMax(span, 4096)));
            // A run that ends at a paragraph's end has a whole last line; else its last line may
            // go on past the run and is not used.
            const qsizetype paragraphEnd
                = runEnd < L ? QStringView(text).mid(runEnd, 4096).indexOf(QLatin1Char('\n')) : -1;
            if (paragraphEnd >= 0)
                runEnd += int(paragraphEnd) + 1;
            lastLineWhole = runEnd >= L || text.at(runEnd - 1) == QLatin1Char('\n');
            ends = m_engine.lineEnds(QStringView(text).mid(s, runEnd - s), w);
            for (qsizetype &e : ends)
                e += s;
            const qsizetype usable = ends.size() - (lastLineWhole ? 0 : 1);
            if (usable >= lines || runEnd >= L)
                line = 0;
        }
        const qsizetype usable = ends.size() - (lastLineWhole ? 0 : 1);
        int end;
        if (line + lines <= usable) {
            end = int(ends[line + lines - 1]);
            line += lines;
        } else if (runEnd >= L) {
            end = L;
            line = -1;
        } else {
            line = -1;
            continue;
        }
        if (end > cap) {
            // The page may hold no more than the cap, even where more would fit.
            end = snapToGrapheme(text, s, cap);
            line = -1;
        }
        if (line >= ends.size())
            line = -1;
        out.append({ QStringView(text).mid(s, end - s), titled ? title : std::nullopt, s });
        ++added;
        ++cursor.page;
        cursor.offset = end;
        cursor.done = end >= L;
    }
}

QList<EpubPaginator::PageEntry> EpubPaginator::_splitTextIntoPages(
    const QString &plainText, QSizeF pageArea, const std::optional<QString> &title, bool showTitle) const
{
    QList<PageEntry> pages;
    Cursor cursor;
    cut(cursor, plainText, pageArea, title, showTitle, pages);
    return pages;
}
