/*
 * Wraps a content widget in a 24-pixel margin and paints a translucent rounded card behind it. The
 * colours are read anew at each paint.
 */
#include "modules/register/views/register_form_card.h"

#include "design/design_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

RegisterFormCard::RegisterFormCard(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // The layout makes the content a child of the card.
    layout->addWidget(content);
}

void RegisterFormCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel outline inside the widget and on whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    p.fillPath(shape, withOpacity(DesignTokens::cardColor(dark), dark ? 0.85 : 0.92));
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawPath(shape);
}
