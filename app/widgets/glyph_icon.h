#pragma once

#include "widgets/kit_glyph.h"

#include <QColor>
#include <QWidget>

/// A KitGlyph shown as a fixed-size, non-interactive icon.
class GlyphIcon : public QWidget {
    Q_OBJECT
public:
    GlyphIcon(KitGlyph glyph, qreal size, QColor colour, QWidget *parent = nullptr);

    KitGlyph glyph() const { return m_glyph; }
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    void setGlyph(KitGlyph glyph);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KitGlyph m_glyph;
    QColor m_colour;
};
