/*
 * Paints a rounded box behind a widget's children: shadows first, then the fill, then the border,
 * so that later layers cover earlier ones. The setters store the style or the margins and ask for
 * a repaint, and paintEvent reads them back. All three layers are placed by boxRect(), the widget
 * less its outer margins.
 */
#include "widgets/rounded_panel.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void RoundedPanel::setPanelStyle(const Style &style)
{
    m_style = style;
    update();
}

void RoundedPanel::setFill(const QBrush &fill)
{
    m_style.fill = fill;
    update();
}

void RoundedPanel::setBorder(const QColor &border)
{
    m_style.border = border;
    update();
}

// Moves the painted box only. A layout's contents margins count from the widget's edge, so they
// have to include this room themselves.
void RoundedPanel::setOuterMargins(const QMargins &margins)
{
    m_outer = margins;
    update();
}

QRectF RoundedPanel::boxRect() const
{
    return QRectF(rect().marginsRemoved(m_outer));
}

QBrush RoundedPanel::diagonalGradient(std::initializer_list<QColor> colours)
{
    QLinearGradient g(0, 0, 1, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    // Three colours give last = 2 and stops at 0, 0.5 and 1. The minimum of 1 keeps a single
    // colour from dividing 0 by 0.
    const qreal last = qMax<qreal>(1, qreal(colours.size() - 1));
    qreal i = 0;
    for (const QColor &c : colours)
        g.setColorAt(i++ / last, c);
    return QBrush(g);
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    if (box.isEmpty())
        return;
    BoxShadowPainter::paint(p, box, m_style.radius, m_style.shadows);
    QPainterPath path;
    path.addRoundedRect(box, m_style.radius, m_style.radius);
    p.fillPath(path, m_style.fill);
    if (m_style.borderWidth > 0 && m_style.border.alpha() > 0) {
        // The border lies inside the box, as a decoration's border does.
        const qreal half = m_style.borderWidth / 2;
        // The pen's centre line runs half a width inside the box: radius 20 with width 1 gives an
        // inset of 0.5 and radius 19.5, so the border's outer edge follows the fill.
        const qreal r = qMax<qreal>(0, m_style.radius - half);
        p.setPen(QPen(m_style.border, m_style.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(half, half, -half, -half), r, r);
    }
}
