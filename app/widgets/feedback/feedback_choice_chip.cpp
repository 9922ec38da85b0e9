/*
 * Draws a checkable button as a rounded chip. The label is kept in the button's own text and the
 * choice in its checked flag, so QAbstractButton handles clicks and keys while this class supplies
 * font, size and painting. The theme is read in each paint.
 */
#include "widgets/feedback/feedback_choice_chip.h"

#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "widgets/feedback/feedback_palette.h"

#include <QFontMetrics>
#include <QPainter>

FeedbackChoiceChip::FeedbackChoiceChip(const QString &label, QColor accent, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

// The weight follows the checked state for painting; sizeHint overrides it.
QFont FeedbackChoiceChip::chipFont() const
{
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(isChecked() ? QFont::Bold : QFont::Normal);
    return f;
}

QSize FeedbackChoiceChip::sizeHint() const
{
    QFont bold = chipFont();
    bold.setWeight(QFont::Bold); // sized for the bold form, so selecting does not reflow the row
    // 14 px on either side of the label: a 60 px bold text gives a chip 88 px wide.
    return {QFontMetrics(bold).horizontalAdvance(text()) + 28, 34};
}

void FeedbackChoiceChip::paintEvent(QPaintEvent *)
{
    const bool dark = DesignTokens::isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 1.5 px border so that the stroke is not clipped.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (isChecked()) {
        p.setPen(QPen(m_accent, 1.5));
        p.setBrush(FeedbackPalette::alpha(m_accent, 0.2));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? FeedbackPalette::alpha(Qt::white, 0.05) : FeedbackPalette::grey(100));
    }
    p.drawRoundedRect(box, 8, 8);
    p.setFont(chipFont());
    p.setPen(isChecked() ? m_accent : (dark ? FeedbackPalette::grey(300) : FeedbackPalette::grey(700)));
    TextPaint::draw(p, rect(), Qt::AlignCenter, text());
}
