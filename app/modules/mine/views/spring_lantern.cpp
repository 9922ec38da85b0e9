/*
 * Draws a lantern from top to bottom in fixed coordinates on a 50 × 99 area. The base class calls
 * buildShape once, records the result and does all the turning, so nothing here depends on time or
 * on the side it hangs on.
 */
#include "modules/mine/views/spring_lantern.h"

#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "modules/mine/views/mine_cards_palette.h"

#include <QPainter>

namespace {
constexpr int kLanternWidth = 50;
// String 30, body 40, bar 4, tassels 25.
constexpr int kLanternHeight = 99;
} // namespace

SpringLantern::SpringLantern(bool isLeft, QWidget *parent)
    : SwayingDecoration(isLeft, QSize(kLanternWidth, kLanternHeight), parent)
{
    setObjectName(QStringLiteral("SpringLantern"));
}

void SpringLantern::buildShape(QPainter &p)
{
    const QColor gold = MineCardsPalette::decorGold();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(24, 0, 2, 30), gold);
    const QRectF body(0, 30, 50, 40);
    // Painted before the body, which then covers the glow's middle.
    BoxShadowPainter::paint(
        p, body, 15, { BoxShadow{ withOpacity(MineCardsPalette::lanternRed(), 0.6), 15, QPointF(0, 0), 2 } });
    QLinearGradient fill(body.topLeft(), body.bottomRight());
    fill.setColorAt(0, MineCardsPalette::lanternLight());
    fill.setColorAt(0.5, MineCardsPalette::lanternRed());
    fill.setColorAt(1, MineCardsPalette::lanternDeep());
    p.setBrush(fill);
    p.setPen(QPen(gold, 1.5));
    p.drawRoundedRect(body, 15, 15);
    QFont serif(QStringLiteral("Serif"));
    // Families are tried in order, with the generic serif as the fallback.
    serif.setFamilies({ QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Serif") });
    serif.setPixelSize(22);
    serif.setBold(true);
    p.setFont(serif);
    p.setPen(gold);
    TextPaint::draw(p, body, Qt::AlignCenter, QStringLiteral("春"));
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(15, 70, 20, 4), gold);
    // Three tassels, each 2 wide with 2 of space either side.
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(19 + i * 6, 74, 2, 25), gold);
}
