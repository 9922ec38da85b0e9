#pragma once

#include "design/app_icon.h"
#include "design/theme_watch.h"
#include <QColor>
#include <QWidget>

/// An icon of the icon fonts shown as a fixed-size, non-interactive picture.
class GlyphIcon : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    GlyphIcon(IconName glyph, qreal size, QColor colour, QWidget *parent = nullptr);
    /// In the theme's `token` colour, laid again on every switch.
    GlyphIcon(IconName glyph, qreal size, ThemeWatch::TokenColour token, QWidget *parent = nullptr);

    IconName glyph() const { return m_glyph; }
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    void setGlyph(IconName glyph);
    /// Its fixed square, so layouts and bars that centre by the hint place it where it is drawn.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconName m_glyph;
    QColor m_colour;
};
