/*
 * Holds a glyph and a colour and paints them across the whole widget through SettingsGlyphPainter;
 * the setters store the new value and schedule a repaint.
 */
#include "modules/mine/widgets/settings_glyph_view.h"

#include <QPainter>

SettingsGlyphView::SettingsGlyphView(SettingsGlyph glyph, int size, QColor colour, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colour(std::move(colour))
{
    setFixedSize(size, size);
    // Mouse events go to whatever lies beneath, so an icon placed on a clickable parent does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsGlyphView::setGlyph(SettingsGlyph glyph)
{
    m_glyph = glyph;
    update();
}

void SettingsGlyphView::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void SettingsGlyphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SettingsGlyphPainter::paint(painter, m_glyph, rect(), m_colour);
}
