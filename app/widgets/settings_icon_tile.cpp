/*
 * Paints a rounded gradient tile with a centred icon and gives it a coloured shadow through a
 * graphics effect. The fill asks for the primary colour on every paint, but the effect keeps its
 * own copy, so restyle() has to set that again when the theme changes.
 */
#include "widgets/settings_icon_tile.h"

#include "design/app_icon.h"
#include "design/app_color.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

SettingsIconTile::SettingsIconTile(IconName icon, QWidget *parent) : QWidget(parent), m_icon(icon)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    // A graphics effect may draw outside the tile, so the shadow needs no extra room.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(8);
    setGraphicsEffect(shadow);
    // Must come after setGraphicsEffect(), because restyle() finds the shadow through
    // graphicsEffect().
    restyle();
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

void SettingsIconTile::restyle()
{
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect()))
        shadow->setColor(withOpacity(DesignTokens::primary(), 0.3));
    update();
}

void SettingsIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QColor primary = DesignTokens::primary();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, primary);
    fill.setColorAt(1, withOpacity(primary, 0.8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    // Centred by half its size: in the 40 px tile the icon runs from 10 to 30 on both axes.
    const QRectF icon(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2, iconSize, iconSize);
    AppIcon::paint(painter, m_icon, icon, AppColor::colors().white);
}
