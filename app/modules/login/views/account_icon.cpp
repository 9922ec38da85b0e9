/*
 * Implements two small widgets that paint a glyph in one colour through AccountGlyphPainter, a
 * plain picture and a clickable button. Their setters store the new value and request a repaint.
 */
#include "modules/login/views/account_icon.h"

#include <QPainter>

AccountIcon::AccountIcon(AccountGlyph glyph, int size, QColor colour, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colour(colour)
{
    setFixedSize(size, size);
    // Lets the mouse through to the widget underneath, so an icon placed on a clickable parent
    // does not swallow the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccountIcon::setGlyph(AccountGlyph glyph)
{
    m_glyph = glyph;
    update();
}

void AccountIcon::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void AccountIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    AccountGlyphPainter::paint(p, m_glyph, rect(), m_colour);
}

AccountIconButton::AccountIconButton(AccountGlyph glyph, int iconSize, int side, QColor colour, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_iconSize(iconSize), m_colour(colour)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // Without focus of its own, a click leaves the caret in the field being edited.
    setFocusPolicy(Qt::NoFocus);
}

void AccountIconButton::setGlyph(AccountGlyph glyph)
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
    // Centres the icon: side 40 and icon size 24 leave a margin of 8 all round.
    const QRectF box(QPointF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0), QSizeF(m_iconSize, m_iconSize));
    AccountGlyphPainter::paint(p, m_glyph, box, m_colour);
}
