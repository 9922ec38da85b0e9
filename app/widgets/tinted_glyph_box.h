#pragma once

#include "widgets/kit_glyph.h"

#include <QColor>
#include <QWidget>

/// A small rounded box filled with a colour at 10 % holding a glyph in that colour.
class TintedGlyphBox : public QWidget {
    Q_OBJECT
public:
    TintedGlyphBox(KitGlyph glyph, QColor colour, int side, qreal radius, qreal glyphSize, QWidget *parent = nullptr);

    KitGlyph glyph() const { return m_glyph; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KitGlyph m_glyph;
    QColor m_colour;
    qreal m_radius;
    qreal m_glyphSize;
};
