#pragma once


#include "design/app_icon.h"
#include <QColor>
#include <QWidget>

/// A small rounded box filled with a colour at 10 % holding a glyph in that colour.
class TintedGlyphBox : public QWidget {
    Q_OBJECT
public:
    TintedGlyphBox(IconName glyph, QColor colour, int side, qreal radius, qreal glyphSize, QWidget *parent = nullptr);

    IconName glyph() const { return m_glyph; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconName m_glyph;
    QColor m_colour;
    qreal m_radius;
    qreal m_glyphSize;
};
