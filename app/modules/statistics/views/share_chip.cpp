/*
 * Paints a pill-shaped button and measures it from the same font and spacing, so the label fits
 * its hint. Mouse events go to the base button for click handling and to an InkRipple for the
 * touch effect, which paintEvent draws between gradient and content.
 */
#include "modules/statistics/views/share_chip.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/ink_ripple.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int chipHeight = 28;
constexpr int iconSide = 14;
constexpr int padding = 10;
constexpr int gap = 4;
} // namespace

ShareChip::ShareChip(const QString &label, QWidget *parent) : QAbstractButton(parent), m_ink(new InkRipple(this))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ShareChip::labelFont() const
{
    return AppFont::font(12, QFont::DemiBold);
}

QSize ShareChip::sizeHint() const
{
    // Must use the font that paintEvent uses. A label 30 px wide gives 10 + 14 + 4 + 30 + 10 = 68.
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    return { padding + iconSide + gap + textWidth + padding, chipHeight };
}

void ShareChip::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_ink->press(event->position());
}

void ShareChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Comes before the base call, which may emit clicked() and run handlers.
    m_ink->release();
    QAbstractButton::mouseReleaseEvent(event);
}

void ShareChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath shape;
    // Half the height as radius gives full half-circles at both ends.
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, DesignTokens::primary());
    fill.setColorAt(1, DesignTokens::secondary());
    p.fillPath(shape, fill);
    // Over the gradient but under icon and label, which stay fully white.
    m_ink->paint(p, shape, StatisticsPalette::withAlpha(StatisticsPalette::white(), 0.3));
    const QColor white = StatisticsPalette::white();
    AppIcon::paint(p, Icons::share, QRectF(padding, (r.height() - iconSide) / 2, iconSide, iconSide), white);
    p.setFont(labelFont());
    p.setPen(white);
    TextPaint::draw(p, r.adjusted(padding + iconSide + gap, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}
