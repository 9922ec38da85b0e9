/*
 * Paints a translucent sheet whose lower corners are pushed out of the widget, then strokes only
 * its top outline; a theme change just repaints it.
 */
#include "modules/terms/views/bottom_panel.h"

#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QPainter>
#include <QPainterPath>

BottomPanel::BottomPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void BottomPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // At a height of 180 the box ends at 204, so its lower corners start curving at 180, just out
    // of view. The half pixel centres the 1 px hairline on a pixel row.
    const QRectF box = QRectF(rect()).adjusted(0, 0.5, 0, radius); // bottom corners below the edge
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    p.fillPath(shape, withOpacity(DesignTokens::cardColor(dark), dark ? 0.85 : 0.9));
    QPainterPath top;
    top.moveTo(box.left(), box.top() + radius);
    top.arcTo(QRectF(box.left(), box.top(), 2 * radius, 2 * radius), 180, -90);
    top.lineTo(box.right() - radius, box.top());
    top.arcTo(QRectF(box.right() - 2 * radius, box.top(), 2 * radius, 2 * radius), 90, -90);
    p.setPen(QPen(DesignTokens::divider(dark), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(top);
}
