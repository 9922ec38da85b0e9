/*
 * Shows one icon centred in a fixed square and turns a left press and release inside that square
 * into clicked(). The press handler sets m_pressed, paintEvent fades the icon while it is set, and
 * the release handler clears it. Each setter stores its value and requests a repaint.
 */
#include "widgets/glyph_button.h"

#include "design/app_icon.h"
#include <QMouseEvent>
#include <QPainter>

GlyphButton::GlyphButton(IconName glyph, qreal iconSize, QColor colour, int side, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_iconSize(iconSize), m_colour(std::move(colour))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void GlyphButton::setGlyph(IconName glyph)
{
    m_glyph = glyph;
    update();
}

void GlyphButton::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A side of 40 and an icon of 24 give an offset of 8 both ways.
    const QRectF box((width() - m_iconSize) / 2, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
    QColor colour = m_colour;
    if (m_pressed)
        colour.setAlphaF(colour.alphaF() * 0.6f);
    AppIcon::paint(painter, m_glyph, box, colour);
}

void GlyphButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
    event->accept();
}

void GlyphButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    event->accept();
    // A release outside the square ends the press without a click.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
