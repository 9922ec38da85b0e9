/*
 * Measures and paints a fixed-size chip whose colours are given at construction; sizeHint() and
 * paintEvent() repeat the same paddings and font, so a layout change in one has to be made in the
 * other.
 */
#include "widgets/memory_stage_chip.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int kPadH = 12;
constexpr int kMemoryStageChipPadV = 6;
constexpr qreal kMemoryStageChipDot = 8;
constexpr int kDotGap = 6;
constexpr qreal kMemoryStageChipRadius = 16;
constexpr int kTextPx = 12;
} // namespace

MemoryStageChip::MemoryStageChip(QString interval, QString description, QColor colour, bool isDark, QWidget *parent)
    : QWidget(parent), m_interval(std::move(interval)), m_description(std::move(description)), m_colour(colour), m_dark(isDark)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont f = font();
    f.setWeight(QFont::Medium);
    AppFont::setScaledFont(this, f, kTextPx);
}

QColor MemoryStageChip::textColour() const
{
    return m_dark ? QColor(Qt::white) : withOpacity(Qt::black, 0.87);
}

QFont MemoryStageChip::textFont() const
{
    return font();
}

QSize MemoryStageChip::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // A text 50.3 wide gives 12 + 8 + 6 + 50.3 + 12 = 88.3, rounded up below to 89 so that its end
    // is not cut.
    const qreal w = kPadH + kMemoryStageChipDot + kDotGap + metrics.horizontalAdvance(text()) + kPadH;
    const qreal h
        = kMemoryStageChipPadV + std::max<qreal>(kMemoryStageChipDot, metrics.height()) + kMemoryStageChipPadV;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void MemoryStageChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in from each side, the 1-wide border centred on this outline stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height caps the radius: a chip 29 high has a box of 28 and gets 14, fully round
    // ends; from a box of 32 upwards it stays 16.
    const qreal r = std::min(kMemoryStageChipRadius, box.height() / 2);
    painter.setPen(QPen(withOpacity(m_colour, 0.3), 1));
    painter.setBrush(withOpacity(m_colour, 0.1));
    painter.drawRoundedRect(box, r, r);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(QRectF(kPadH, (height() - kMemoryStageChipDot) / 2, kMemoryStageChipDot, kMemoryStageChipDot));

    painter.setFont(textFont());
    painter.setPen(textColour());
    const qreal textLeft = kPadH + kMemoryStageChipDot + kDotGap;
    // The extra 1 is slack against rounding: in a chip 89 wide the text gets 89 - 26 - 12 + 1 =
    // 52.
    TextPaint::draw(painter, QRectF(textLeft, 0, width() - textLeft - kPadH + 1, height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
}
