/*
 * Paints the hanging tree back to front inside a fixed 50 by 98 box, placing its parts relative to
 * kAreaTop, the height at which the string ends.
 */
#include "modules/mine/views/christmas_tree.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/mine/views/mine_cards_palette.h"

#include <QPainter>

namespace {
constexpr int kTreeWidth = 50;
// String 30, the 60 high tree area, trunk 8.
constexpr int kTreeHeight = 98;
constexpr qreal kAreaTop = 30;

// Centres the icon across the width and measures `top` from the tree area, so it may be negative:
// size 30 with top -8 lands at x 10, y 22.
void treeIcon(QPainter &p, IconName icon, qreal size, qreal top, const QColor &colour)
{
    AppIcon::paint(p, icon, QRectF((kTreeWidth - size) / 2.0, kAreaTop + top, size, size), colour);
}

void treeOrnament(QPainter &p, QPointF topLeft, const QColor &colour)
{
    const QRectF ball(topLeft, QSizeF(6, 6));
    BoxShadowPainter::paint(p, ball, 3, { BoxShadow{ withOpacity(colour, 0.5), 2, QPointF(0, 0), 0 } });
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(ball);
}
} // namespace

ChristmasTree::ChristmasTree(bool isLeft, QWidget *parent)
    : SwayingDecoration(isLeft, QSize(kTreeWidth, kTreeHeight), parent)
{
    setObjectName(QStringLiteral("ChristmasTree"));
}

void ChristmasTree::buildShape(QPainter &p)
{
    const QColor gold = MineCardsPalette::decorGold();
    const QColor green = MineCardsPalette::treeGreen();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(24, 0, 2, 30), gold);
    // The largest and lowest tier goes first, so that each smaller one overlaps the tier below it.
    treeIcon(p, Icons::change_history, 50, 10, green);
    treeIcon(p, Icons::change_history, 40, 0, withOpacity(green, 0.9));
    treeIcon(p, Icons::change_history, 30, -8, withOpacity(green, 0.8));
    treeOrnament(p, QPointF(10, kAreaTop + 25), MineCardsPalette::ornamentRed());
    // Placed from the right edge: 12 is the gap and 6 the ball's diameter, which gives x = 32.
    treeOrnament(p, QPointF(kTreeWidth - 12 - 6, kAreaTop + 35), MineCardsPalette::ornamentBlue());
    treeOrnament(p, QPointF(kTreeWidth - 18 - 6, kAreaTop + 15), MineCardsPalette::ornamentPurple());
    const QRectF star((kTreeWidth - 16) / 2.0, kAreaTop - 5, 16, 16);
    // The glow comes from a smaller 8 by 8 core, and is painted before the star so that it stays
    // behind it.
    BoxShadowPainter::paint(
        p, star.adjusted(4, 4, -4, -4), 4, { BoxShadow{ withOpacity(gold, 0.5), 5, QPointF(0, 0), 0 } });
    AppIcon::paint(p, Icons::star, star, gold);
    p.fillRect(QRectF((kTreeWidth - 8) / 2.0, kAreaTop + 60, 8, 8), MineCardsPalette::trunkBrown());
}
