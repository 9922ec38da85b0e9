#pragma once

#include "design/design_tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace MineCardPaint {

/// The personal centre's rounded card: fill, outline and the primary-colour bar beside its title
/// (the child widget named `accentName` gives the bar its place).
inline void paintAccentCard(QWidget &card, const QColor &fill, const QColor &outline, const QString &accentName)
{
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(card.rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, 24, 24);
    p.fillPath(shape, fill);
    p.setPen(QPen(outline, 1.5));
    p.drawPath(shape);
    if (auto *bar = card.findChild<QWidget *>(accentName)) {
        const QRectF accent(bar->geometry());
        QLinearGradient gradient(accent.topLeft(), accent.bottomLeft());
        gradient.setColorAt(0, DesignTokens::primary());
        gradient.setColorAt(1, withOpacity(DesignTokens::primary(), 0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(accent, 2, 2);
    }
}

} // namespace MineCardPaint
