/*
 * Paints one glyph centred in a fixed square; the setters store a new glyph or colour and request
 * a repaint, which reads both.
 */
#include "widgets/account/account_icon.h"

#include "design/app_icon.h"
#include <QPainter>

AccountIconButton::AccountIconButton(IconName glyph, int iconSize, int side, QColor colour, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_iconSize(iconSize), m_colour(colour)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for instance in a text input.
    setFocusPolicy(Qt::NoFocus);
}

void AccountIconButton::setGlyph(IconName glyph)
{
    m_glyph = glyph;
    update();
}

void AccountIconButton::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void AccountIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Halving as a real number keeps odd margins centred: side 41 with a 24-pixel icon starts at
    // 8.5.
    const QRectF box(QPointF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0), QSizeF(m_iconSize, m_iconSize));
    AppIcon::paint(p, m_glyph, box, m_colour);
}
