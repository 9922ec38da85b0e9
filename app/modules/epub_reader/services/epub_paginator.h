#pragma once

#include "modules/epub_reader/services/epub_text_engine.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <atomic>

#include <optional>

/// The text layout of the reader: chapter HTML to plain paragraphs, and plain text to pages that
/// fit the page area in the body style.
class EpubPaginator {
public:
    /// One page of a chapter before it is numbered in the book.
    struct PageEntry {
        /// A view into the text that was cut, which must outlive the entry: a page never copies
        /// its span of the chapter.
        QStringView text;
        std::optional<QString> title;
        int startOffset = 0;
        /// Whether the fit search gave up and took the fall-back cut (the page need not fit).
        bool fallBack = false;
        /// Whether the fall-back left out the line break after the page.
        bool droppedBreak = false;
    };
    struct Fit {
        QString text;
        int nextOffset = 0;
        bool fallBack = false;
        bool droppedBreak = false;
    };
    struct Geometry {
        double contentWidth = 0;
        double footerReserve = 0;
        double titleBlock = 0;
        double bodyHeight = 0; ///< without a title block
    };

    /// Where the paging of one chapter stands, so a caller can page a chapter in steps.
    struct Cursor {
        int offset = 0;
        int page = 0;
        bool done = false;
        /// Whether the chapter is laid out shaped: decided from its text on the first step.
        std::optional<bool> shaped;
    };

    EpubPaginator(double fontSize, double lineHeight, double pagePadding, double textScale);

    static QString _extractPlainText(const QString &html);
    Geometry geometry(QSizeF pageArea) const;
    QList<PageEntry> _splitTextIntoPages(
        const QString &plainText, QSizeF pageArea, const std::optional<QString> &title, bool showTitle) const;
    /// Adds up to `maxPages` pages of the chapter (negative: all the rest) to `out`, from
    /// `cursor` on; sets `done` once the chapter is paged. Linear in the text: one layout serves
    /// several pages, cut at the line ends that the fit search would pick. Stops early, leaving
    /// the cursor where it is, once `stop` is set.
    void cut(Cursor &cursor, const QString &plainText, QSizeF pageArea, const std::optional<QString> &title,
        bool showTitle, QList<PageEntry> &out, int maxPages = -1, const std::atomic_bool *stop = nullptr) const;
    /// Adds the next page of the chapter to `out` by the fit search alone; sets `done` once the
    /// chapter is paged.
    void step(Cursor &cursor, const QString &plainText, QSizeF pageArea, const std::optional<QString> &title,
        bool showTitle, QList<PageEntry> &out) const;
    Fit _getTextForPage(const QString &text, int start, double contentWidth, double availableHeight) const;

    const EpubTextEngine &engine() const { return m_engine; }
    double pagePadding() const { return m_padding; }
    double fontSize() const { return m_fontSize; }
    double textScale() const { return m_scale; }

    /// The title style's font and the footer's, as the page draws them.
    static QFont titleFont(double fontSize, double textScale);
    static QFont footerFont(double textScale);
    static double titleLineHeight(double fontSize, double textScale) { return (fontSize + 6) * textScale * 1.4; }

    /// `end` moved back to a grapheme boundary after `start` (never to `start` itself); looks
    /// only at the text around `end`.
    static int snapToGrapheme(QStringView text, int start, int end);

private:
    /// The most characters a page from `start` may hold: trunc(2.5 × E) past it, within the text.
    int pageCap(int start, int length, double width, double height) const;

    EpubTextEngine m_engine;
    double m_fontSize;
    double m_padding;
    double m_scale;
};
