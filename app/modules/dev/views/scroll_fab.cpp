#include "modules/dev/views/scroll_fab.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/outside_text.h"

#include <QPainter>

ScrollFab::ScrollFab(Direction direction, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_direction(direction)
{
    OutsideText::setToolTip(this, tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ScrollFab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 1, side, side);
    // Elevation 2: a faint halo a little below the disc.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::withAlpha(Qt::black, 12 * (4 - i)));
        p.drawEllipse(disc.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5));
    }
    // Painted from the tokens at each paint, so the disc follows the theme without a restyle.
    const bool dark = DesignTokens::isDark();
    p.setBrush(isDown() ? DesignTokens::divider(dark) : DesignTokens::cardColor(dark));
    p.drawEllipse(disc);

    const QRectF icon(disc.center() - QPointF(10, 10), QSizeF(20, 20));
    AppIcon::paint(p, m_direction == Direction::up ? Icons::arrow_upward : Icons::arrow_downward, icon,
                   DesignTokens::primary());
}
