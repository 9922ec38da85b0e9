/*
 * Paints the button by hand and swaps its label for a child spinner while busy. setBusy stores the
 * flag, toggles the spinner and asks for a repaint; paintEvent then picks the fill and the label
 * from that flag and the enabled state.
 */
#include "widgets/feedback/feedback_submit_button.h"

#include "design/text_paint.h"
#include "widgets/feedback/feedback_palette.h"
#include "widgets/progress_spinner.h"

#include <QPainter>

FeedbackSubmitButton::FeedbackSubmitButton(const QString &label, QColor accent, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner = new ProgressSpinner(20, 2, Qt::white, this);
    m_spinner->hide();
}

void FeedbackSubmitButton::setBusy(bool busy)
{
    // The flag changes the look but leaves the enabled state alone, so the sheets pair this call
    // with setEnabled.
    m_busy = busy;
    m_spinner->setVisible(busy);
    update();
}

void FeedbackSubmitButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The spinner sits in no layout, so it is centred by hand: a 200 by 50 button puts it at (90,
    // 15).
    m_spinner->move((width() - 20) / 2, (height() - 20) / 2);
}

void FeedbackSubmitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A running submission disables the button too: grey, with the spinner over it.
    const QColor fill = isEnabled() && !m_busy ? m_accent : FeedbackPalette::grey(300);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    if (m_busy)
        return;
    QFont f = font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::white);
    TextPaint::draw(p, rect(), Qt::AlignCenter, text());
}
