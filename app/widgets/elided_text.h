#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

/// Text wrapped on at most `maxLines` lines, the last one cut with an ellipsis when the text is
/// longer. Its height follows its width.
class ElidedText : public QWidget {
    Q_OBJECT
    // A property, so a theme switch carries a token colour to the other theme's.
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    ElidedText(QString text, QFont font, QColor colour, int maxLines, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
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

    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    qreal m_lineHeight = 1.0;
};
