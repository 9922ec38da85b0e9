#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>
#include <QTextLayout>

#include <memory>

class QPainter;
class QPointF;

/// The body style of the reader: the pagination measures with it and the page draws with it, so
/// what was measured to fit is what is drawn.
struct EpubBodyStyle {
    double fontSize = 16;
    double lineHeightFactor = 1.6;
    /// The app's text scale (the reader's own size is multiplied by it).
    double textScale = 1;

    static constexpr double letterSpacing = 0.3;

    /// The body font; `shaped` false skips OpenType shaping for scripts that read without it
    /// (no kerning then), which lays Latin, Cyrillic and Chinese text out about twice as fast.
    QFont font(bool shaped = true) const;
    /// Fixed line pitch: size × scale × factor.
    double lineHeight() const;
};

/// Lays text out in one style at one width: line breaks at "\n", words wrapped, each line at the
/// fixed pitch of the style. Counts its layouts (for benchmarks).
class EpubTextEngine {
public:
    explicit EpubTextEngine(EpubBodyStyle style);

    const EpubBodyStyle &style() const { return m_style; }
    /// Whether `text` needs shaping to show right: any script but those whose letters stand
    /// alone (Latin, Greek, Cyrillic, Chinese, kana, Korean syllables), combining marks (a stress
    /// mark on its vowel), joiners, soft hyphens, characters outside the basic plane (emoji). A
    /// chapter is measured and drawn one way throughout, decided from its whole text.
    static bool needsShaping(QStringView text);
    /// Whether the layouts below shape their text (they do unless told otherwise).
    void setShaping(bool shaped) const { m_shaped = shaped; }
    bool shaping() const { return m_shaped; }
    /// Height of `text` laid out at `width`.
    double heightOf(QStringView text, double width) const;
    /// Whether `text` laid out at `width` fits in `height`; stops laying out once it cannot.
    bool fits(QStringView text, double width, double height) const;
    /// The offset just past line `lines` of `text` at `width` (the lines a height of `lines`
    /// pitches holds), or -1 when the text has no more than `lines` lines.
    qsizetype endOfLines(QStringView text, double width, int lines) const;
    /// The end offset of every line of `text` at `width`, in order (one layout for all of them).
    QList<qsizetype> lineEnds(QStringView text, double width) const;
    /// The most lines `height` holds at the style's pitch.
    int linesIn(double height) const;
    /// Draws `text` at `width` from `topLeft`, line by line at the fixed pitch.
    void draw(QPainter &painter, const QPointF &topLeft, double width, const QString &text, const QColor &colour) const;
    /// `text` laid out at `width` as `draw` places it, with `formats` over ranges of it; the one
    /// layout a page draws and hit-tests with.
    std::unique_ptr<QTextLayout> layOut(const QString &text, double width,
        const QList<QTextLayout::FormatRange> &formats = {}, bool shaped = true) const;

    qint64 layoutCalls() const { return m_layoutCalls; }
    /// Characters handed to the layouts so far: the shaping work, which a chapter's paging keeps
    /// near its length.
    qint64 shapedChars() const { return m_shapedChars; }

    /// A one-line height of `text` in `font` at `width` (the title block and the footer).
    static double singleLineHeight(const QFont &font);

private:
    /// Lines of `text` at `width`, laying out at most `maxLines` + 1 of them (negative: all).
    int lineCount(QStringView text, double width, int maxLines) const;

    EpubBodyStyle m_style;
    QFont m_font;
    QFont m_unshapedFont;
    /// Set per chapter by the paginator, which owns its engine on one thread.
    mutable bool m_shaped = true;
    mutable qint64 m_layoutCalls = 0;
    mutable qint64 m_shapedChars = 0;
};
