/*
 * Paints a rounded background for a tappable widget from stored fill, border and opacity values.
 * The setters store their values and request a repaint, and paintEvent reads whatever is current
 * by then. Dimming and disabling are separate: painting uses only the opacity it was given, and
 * the tap check looks only at the enabled state, so a caller who wants both must set both.
 */
#pragma once

#include "widgets/tap_area.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <optional>

/// A rounded box of the traditional screens: a fill (plain or a left-to-right gradient), an
/// optional border, and a tap action. Disabled boxes are drawn at reduced opacity and take no tap.
class TraditionalBox : public TapArea {
public:
    explicit TraditionalBox(qreal radius = 16, QWidget *parent = nullptr) : TapArea(parent), m_radius(radius) { }

    // Calling this without a second colour also removes an earlier gradient.
    void setFill(QColor colour, std::optional<QColor> gradientEnd = std::nullopt)
    {
        m_fill = colour;
        m_fillEnd = gradientEnd;
        update();
    }
    void setBorder(QColor colour, qreal width)
    {
        m_border = colour;
        m_borderWidth = width;
        update();
    }
    void setDimmed(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        // A pen is centred on its path, so without the inset half of the border would fall outside
        // the widget and be clipped. A width of 2 moves the path in by 1 on each side.
        const qreal inset = m_borderWidth / 2;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
        if (m_fillEnd) {
            QLinearGradient gradient(rect().topLeft(), rect().topRight());
            gradient.setColorAt(0, m_fill);
            gradient.setColorAt(1, *m_fillEnd);
            painter.fillPath(path, gradient);
        } else if (m_fill.alpha() > 0) {
            painter.fillPath(path, m_fill);
        }
        if (m_borderWidth > 0) {
            painter.setPen(QPen(m_border, m_borderWidth));
            painter.drawPath(path);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (isEnabled())
            TapArea::mouseReleaseEvent(event);
    }

private:
    qreal m_radius;
    QColor m_fill = Qt::transparent;
    std::optional<QColor> m_fillEnd;
    QColor m_border = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_opacity = 1;
};
