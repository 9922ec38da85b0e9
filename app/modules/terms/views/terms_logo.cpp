/*
 * Draws the app logo over a soft glow. The widget is larger than the logo by the glow's reach on
 * every side, which leaves the shadow room.
 */
#include "modules/terms/views/terms_logo.h"

#include "design/app_logo.h"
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
    : QWidget(parent), m_side(side), m_glow(qCeil(BoxShadowPainter::reach(glow())))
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
    // A quarter of the side, so a 64 px logo gets 16 px corners; shadow and logo share it.
    const qreal radius = m_side / 4.0;
    BoxShadowPainter::paint(p, box, radius, glow());
    AppLogo::paint(p, box, radius);
}
