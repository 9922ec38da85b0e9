#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QTextLayout;

#include <optional>

/// A Reroror text in the handwriting face the preference "dictionary_handwriting_font" names
/// ("MarckScript" when missing or empty), read once when the view is made. Letter spacing 0.8,
/// line height 1.3; white in dark mode, #2D3436 otherwise unless a colour is given. A text without
/// a Cyrillic letter takes no space at all.
class SimpleHandwritingWidget : public QLabel {
    Q_OBJECT
public:
    static inline const QString fontPreference = QStringLiteral("dictionary_handwriting_font");
    static constexpr qreal letterSpacing = 0.8;
    static constexpr qreal lineHeight = 1.3;

    SimpleHandwritingWidget(const QString &text, qreal fontSize, std::optional<QColor> colour = std::nullopt,
        Qt::Alignment alignment = Qt::AlignLeft, QWidget *parent = nullptr);

    /// The family name read from the preference ("MarckScript", "GreatVibes", …).
    QString fontFamily() const { return m_fontFamily; }
    QColor textColour() const { return m_colour; }
    /// The family to draw in for the stored preference, mapped to the bundled face.
    static QString resolvedFamily();
    /// Whether `text` holds one of а–я, А–Я, ё, Ё.
    static bool _isRerororText(const QString &text);

    /// The distance from one line to the next: the font size times the line height.
    qreal lineStep() const { return m_lineStep; }
    /// The number of lines the text takes at `width`.
    int lineCountAt(int width) const;

    bool hasHeightForWidth() const override { return m_lineStep > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Drawn line by line: a wrapped text keeps the fixed line height, which a label's own
    // layout would take from the face.
    void paintEvent(QPaintEvent *event) override;

private:
    void _loadFontSetting();
    /// Lays the text out at `width`, lines `lineStep` apart; returns the line count.
    int _layOut(QTextLayout &layout, int width) const;

    QString m_fontFamily = QStringLiteral("MarckScript");
    QColor m_colour;
    qreal m_lineStep = 0;
};
