/*
 * Paints a gradient tile with a white icon in its middle and a coloured drop shadow. baseColour()
 * feeds both the gradient and the shadow. The gradient takes it at each paint, while the shadow
 * effect stores its colour, so restyle() has to hand it over again when the theme changes.
 */
#include "widgets/settings/settings_glyph_tile.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

SettingsGlyphTile::SettingsGlyphTile(IconName glyph, QColor base, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_base(std::move(base))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(8);
    setGraphicsEffect(shadow);
    // Runs after setGraphicsEffect(), because restyle() finds the shadow through graphicsEffect()
    // and would skip it otherwise.
    restyle();
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

void SettingsGlyphTile::setGlyph(IconName glyph)
{
    m_glyph = glyph;
    update();
}

QColor SettingsGlyphTile::baseColour() const
{
    // An invalid m_base, the default, means the primary colour looked up at each call; a valid one
    // stays the same in every theme.
    return m_base.isValid() ? m_base : DesignTokens::primary();
}

void SettingsGlyphTile::restyle()
{
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect()))
        shadow->setColor(withOpacity(baseColour(), 0.3));
    update();
}

void SettingsGlyphTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QColor base = baseColour();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, base);
    fill.setColorAt(1, withOpacity(base, 0.8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    // Centres the icon: in a 40 px tile the middle is 20, so the 20 px icon starts at 10.
    const QRectF icon(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2, iconSize, iconSize);
    AppIcon::paint(painter, m_glyph, icon, Qt::white);
}
