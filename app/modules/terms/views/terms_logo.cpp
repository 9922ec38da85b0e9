#include "modules/terms/views/terms_logo.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QList<BoxShadow> glow()
{
    return {BoxShadow{withOpacity(DesignTokens::primary(), 0.3), 24, QPointF(0, 8), 0}};
}
} // namespace

TermsLogo::TermsLogo(int side, QWidget *parent)
    : QWidget(parent), m_side(side), m_glow(qCeil(BoxShadowPainter::reach(glow()))), m_image(QString::fromLatin1(logoAsset))
{
    setFixedSize(side + 2 * m_glow, side + 2 * m_glow);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void TermsLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(m_glow, m_glow, m_side, m_side);
    const qreal radius = m_side / 4.0;
    BoxShadowPainter::paint(p, box, radius, glow());
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    if (!m_image.isNull()) {
        p.setClipPath(shape);
        const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        p.drawPixmap(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height()),
                     m_image, m_image.rect());
        return;
    }
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, DesignTokens::primary());
    gradient.setColorAt(1, withOpacity(DesignTokens::primary(), 0.8));
    p.fillPath(shape, gradient);
    const qreal icon = m_side / 2.0;
    AppIcon::paint(p, Icons::menu_book, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                             QColor(Qt::white));
}
