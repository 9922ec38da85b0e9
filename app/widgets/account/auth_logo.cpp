/*
 * Paints the logo into a fixed square and repaints it when the theme changes.
 */
#include "widgets/account/auth_logo.h"

#include "design/app_logo.h"
#include "design/theme_watch.h"

#include <QPainter>

AuthLogo::AuthLogo(int side, QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void AuthLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    // Follows the side, so the shape looks alike at each size: 64 gives a radius of 16.
    const qreal radius = box.width() / 4.0;
    AppLogo::paint(p, box, radius);
}
