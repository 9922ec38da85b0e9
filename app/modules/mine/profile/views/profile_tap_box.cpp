/*
 * Provides a button that paints its own rounded background and lays out arbitrary children in a
 * row. Presses reach the button because addToRow() makes each child ignore the mouse.
 */
#include "modules/mine/profile/views/profile_tap_box.h"

#include "design/design_tokens.h"
#include "design/palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

ProfileTapBox::ProfileTapBox(int height, QWidget *parent) : QAbstractButton(parent), m_height(height)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 0, 14, 0);
    m_row->setSpacing(10);
}

void ProfileTapBox::addToRow(QWidget *child, int stretch)
{
    // Without this the child would receive the press first and might keep it from the button.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(child, stretch);
}

void ProfileTapBox::addStretch()
{
    m_row->addStretch(1);
}

QSize ProfileTapBox::sizeHint() const
{
    return {240, m_height};
}

void ProfileTapBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath shape;
    // A 1-pixel pen straddles its path, so the half-pixel inset keeps the border inside the
    // widget: at width 240 it covers 0 to 1 and 239 to 240.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    QColor fill = dark ? Palette::withAlpha(Qt::white, 13) : QColor(Qt::white);
    if (isDown())
        fill = fill.darker(106);
    p.fillPath(shape, fill);
    p.setPen(QPen(DesignTokens::getThemeBorderColor(dark), 1));
    p.drawPath(shape);
}
