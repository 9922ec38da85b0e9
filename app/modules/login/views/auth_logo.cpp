/*
 * Paints a square logo of fixed size: an image clipped to rounded corners, or a gradient with a
 * white glyph when the image is null. The pixmap is loaded once in the constructor, and a theme
 * change only asks for a repaint, so the gradient colours are looked up again on each paint.
 */
#include "modules/login/views/auth_logo.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QPainter>
#include <QPainterPath>

AuthLogo::AuthLogo(int side, QWidget *parent) : QWidget(parent), m_image(QString::fromLatin1(logoAsset))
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
    // A quarter of the side, so a 64 pixel logo gets corners of radius 16.
    const qreal radius = box.width() / 4.0;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    if (!m_image.isNull()) {
        p.setClipPath(shape);
        p.drawPixmap(box, m_image, m_image.rect());
        return;
    }
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, DesignTokens::primary());
    gradient.setColorAt(1, DesignTokens::secondary());
    p.fillPath(shape, gradient);
    const qreal icon = box.width() / 2.0;
    AppIcon::paint(p, Icons::language, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                               Qt::white);
}
