/*
 * Paints a fixed-size rounded square in a faint tint of one colour, with a glyph in the full
 * colour centred on it.
 */
#include "widgets/tinted_glyph_box.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"

#include <QPainter>

TintedGlyphBox::TintedGlyphBox(IconName glyph, QColor colour, int side, qreal radius, qreal glyphSize, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colour(colour), m_radius(radius), m_glyphSize(glyphSize)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TintedGlyphBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_colour, 0.1));
    painter.drawRoundedRect(rect(), m_radius, m_radius);
    // A side of 40 and a glyph size of 20 put the glyph at (10, 10). A glyph larger than the box
    // gets a negative offset and is cut at the edges.
    const QRectF icon((width() - m_glyphSize) / 2, (height() - m_glyphSize) / 2, m_glyphSize, m_glyphSize);
    AppIcon::paint(painter, m_glyph, icon, m_colour);
}
