/*
 * Paints the frame of a bottom sheet as one closed path, open-looking at the bottom and rounded at
 * the top, with the drag handle drawn over it, and works out sheet heights from the current
 * window.
 */
#include "modules/study_plan/sheet_panel.h"

#include "design/design_tokens.h"
#include "framework/app_window.h"

#include <QPainter>
#include <QPainterPath>

SheetPanel::SheetPanel(qreal radius, QSize handle, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_handle(handle)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

// The fraction is dropped: a window 805 high with ratio 0.75 gives 603. Without a window the
// default fallback of 720 gives 540.
int SheetPanel::heightFor(qreal ratio, int fallback)
{
    fw::AppWindow *window = fw::AppWindow::current();
    return int((window ? window->height() : fallback) * ratio);
}

void SheetPanel::paintEvent(QPaintEvent *)
{
    // In the theme shown now, whichever it was built in.
    const bool dark = DesignTokens::isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px pen on whole pixels, which keeps the top and side
    // borders sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
    QPainterPath shape;
    shape.moveTo(box.left(), box.bottom());
    shape.lineTo(box.left(), box.top() + m_radius);
    // Angles count anticlockwise from three o'clock, so 180 with a sweep of -90 runs clockwise
    // from the left side to the top.
    shape.arcTo(QRectF(box.left(), box.top(), 2 * m_radius, 2 * m_radius), 180, -90);
    shape.lineTo(box.right() - m_radius, box.top());
    shape.arcTo(QRectF(box.right() - 2 * m_radius, box.top(), 2 * m_radius, 2 * m_radius), 90, -90);
    shape.lineTo(box.right(), box.bottom());
    shape.closeSubpath();
    p.setPen(QPen(DesignTokens::getThemeBorderColor(dark), 1));
    p.setBrush(DesignTokens::cardColor(dark));
    p.drawPath(shape);
    QColor handle = DesignTokens::secondaryText(dark);
    handle.setAlphaF(0.4f);
    p.setPen(Qt::NoPen);
    p.setBrush(handle);
    // A 4 px high handle ends at y = 14; a child layout's top margin has to exceed that.
    p.drawRoundedRect(QRectF((width() - m_handle.width()) / 2.0, 10, m_handle.width(), m_handle.height()),
        m_handle.height() / 2.0, m_handle.height() / 2.0);
}
