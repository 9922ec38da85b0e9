/*
 * Paints one icon across a fixed square that lets mouse events through. The token constructor
 * delegates to the plain one with the current theme's colour, then has setColour called with a
 * newly resolved colour on each theme change.
 */
#include "widgets/glyph_icon.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include <QPainter>

#include <cmath>

GlyphIcon::GlyphIcon(IconName glyph, qreal size, QColor colour, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colour(std::move(colour))
{
    // Rounded up so a fractional size is not cut: 18.5 gives 19.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

GlyphIcon::GlyphIcon(IconName glyph, qreal size, ThemeWatch::TokenColour token, QWidget *parent)
    : GlyphIcon(glyph, size, token(DesignTokens::isDark()), parent)
{
    ThemeWatch::onThemeChanged(this, [this, token = std::move(token)] { setColour(token(DesignTokens::isDark())); });
}

void GlyphIcon::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void GlyphIcon::setGlyph(IconName glyph)
{
    m_glyph = glyph;
    update();
}

void GlyphIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AppIcon::paint(painter, m_glyph, rect(), m_colour);
}
