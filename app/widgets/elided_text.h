#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

/// Text wrapped on at most `maxLines` lines, the last one cut with an ellipsis when the text is
/// longer. Its height follows its width. A font given in pixels at the current text scale
/// (`AppFont::font`) follows later changes of the scale.
class ElidedText : public QWidget {
    Q_OBJECT
    // A property, so that a theme switch carries the colour like the kit's other painted parts.
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    ElidedText(QString text, QFont font, QColor colour, int maxLines, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    void setTextFont(const QFont &font);
    QFont textFont() const { return m_font; }
    void setAlignment(Qt::Alignment alignment);
    /// Line height as a factor of the font's height (1 when not set).
    void setLineHeight(qreal factor);
    /// The lines as painted at `width`, the last one elided.
    QStringList linesAt(int width) const;
    /// Whether the text is cut at the current width.
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal lineStep() const;
    /// The font's pixel size before the text scale, or 0 for a font sized in points.
    void takeBaseSize();

    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    qreal m_lineHeight = 1.0;
    qreal m_basePixels = 0;
};
