#pragma once

#include "widgets/wrap_label.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

/// The caller's text style for the tappable words and the pronunciation line.
struct WordTextStyle {
    qreal pixelSize = 16;
    int weight = 400;
    std::optional<QColor> color;
    QString family;
    qreal letterSpacing = 0;
};

/// One tappable word in a small rounded box; the primary colour when highlighted.
class ClickableWord : public QLabel {
    Q_OBJECT
public:
    ClickableWord(QString word, qreal pixelSize, bool highlight, std::function<void(const QString &)> onTap,
        bool underline = false, Qt::Alignment alignment = Qt::AlignLeft, QWidget *parent = nullptr);
    ClickableWord(QString word, WordTextStyle style, bool highlight, std::function<void(const QString &)> onTap,
        bool underline, QWidget *parent = nullptr);
    QString word() const { return m_word; }

    /// Text colour: primary when highlighted, else the style's, else the theme's plain word colour.
    static QColor textColour(const WordTextStyle &style, bool highlight, bool dark);
    /// Underline colour: primary when highlighted, else the style's, else grey.
    static QColor underlineColour(const WordTextStyle &style, bool highlight);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void build(const WordTextStyle &style, bool highlight, bool underline, Qt::Alignment alignment);

    QString m_word;
    std::function<void(const QString &)> m_onTap;
};

/// One piece of a `ClickableText`: plain text or a tappable word.
struct ClickableTextSpan {
    QString text;
    bool tappable = false;
    bool operator==(const ClickableTextSpan &) const = default;
};

/// A text whose Reroror words (or, in Chinese mode, runs of Chinese characters) are separate
/// tappable, underlined pieces.
class ClickableText : public WrapLabel {
    Q_OBJECT
public:
    ClickableText(const QString &text, qreal pixelSize, bool rerororMode, std::function<void(const QString &)> onTap,
        QWidget *parent = nullptr);
    ClickableText(const QString &text, WordTextStyle style, bool isReroror,
        std::function<void(const QString &)> onWordTap, std::optional<Qt::Alignment> textAlign = std::nullopt,
        QWidget *parent = nullptr);

    /// The tappable Reroror words of `text`, in order.
    static QStringList words(const QString &text);
    /// The maximal runs: Cyrillic а–я/ё of either case, or CJK ideographs U+4E00–U+9FFF.
    static QStringList _extractWords(const QString &text, bool isReroror);
    /// Plain and tappable pieces in text order, each run found after the previous one.
    static QList<ClickableTextSpan> _buildTextSpans(const QStringList &words, const QString &text);
    /// `_extractWords` then `_buildTextSpans`; one plain piece when there is no run.
    static QList<ClickableTextSpan> spans(const QString &text, bool isReroror);

    const QList<ClickableTextSpan> &currentSpans() const { return m_spans; }
    /// Runs the tap of the span at `index` (a tappable one); what a click on its link does.
    void tapSpan(int index);

private:
    void build(const QString &text, const WordTextStyle &style, bool isReroror, std::optional<Qt::Alignment> align);

    QList<ClickableTextSpan> m_spans;
    std::function<void(const QString &)> m_onTap;
};

/// A word's stored transcription and, for Reroror, its IPA computed here.
class PronunciationDisplayWidget : public QWidget {
    Q_OBJECT
public:
    PronunciationDisplayWidget(std::optional<QString> pronunciation, QString word, QString language, bool showIpa,
        std::optional<WordTextStyle> style = std::nullopt, QWidget *parent = nullptr);

    /// The shown lines' texts (pronunciation, then IPA), for tests and callers that lay out.
    QStringList lines() const;
    bool hasGap() const { return m_gap; }

private:
    QList<QLabel *> m_lines;
    bool m_gap = false;
};
