/*
 * Paints a gradient button with a centred label, which gives way to a spinner while loading. By
 * default it stretches across its row; setting a least width makes it fit its label instead.
 * Loading changes only the look, so enabling and click handling stay with the caller.
 */
#include "widgets/account/auth_submit_button.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "widgets/button_loading.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

AuthSubmitButton::AuthSubmitButton(const QString &label, int height, QWidget *parent)
    : QAbstractButton(parent), m_height(height)
{
    setText(label);
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner = new ButtonLoading(LoadingSize::small, Qt::white, this);
    m_spinner->hide();
}

QSize AuthSubmitButton::sizeHint() const
{
    // With a least width set, the preferred and minimum sizes are the same, so the fixed policy
    // holds the button at that width.
    if (m_leastWidth > 0)
        return minimumSizeHint();
    return {200, m_height};
}

QSize AuthSubmitButton::minimumSizeHint() const
{
    // Leaves 12 pixels on each side of the label. A label of 90 needs 114, so a least width of 120
    // wins, while a label of 110 widens the button to 134.
    const int label = QFontMetrics(labelFont()).horizontalAdvance(text()) + 24;
    return {std::max(m_leastWidth, label), m_height};
}

void AuthSubmitButton::setLeastWidth(int least)
{
    m_leastWidth = least;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void AuthSubmitButton::changeEvent(QEvent *event)
{
    // The label font derives from the widget's font, so a new one can change the width needed.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

QFont AuthSubmitButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(AppFont::scaledPixels(16));
    f.setBold(true);
    return f;
}

void AuthSubmitButton::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    update();
}

void AuthSubmitButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The spinner is in no layout, so it has to be centred again at each new size.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void AuthSubmitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A button disabled during loading keeps full opacity, so the spinner stands on an undimmed
    // background.
    if (!isEnabled() && !m_loading)
        p.setOpacity(0.55);
    const QRectF box = rect();
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    QLinearGradient gradient(box.topLeft(), box.topRight());
    gradient.setColorAt(0, DesignTokens::primary());
    gradient.setColorAt(1, DesignTokens::secondary());
    p.fillPath(shape, gradient);
    if (isDown())
        p.fillPath(shape, Palette::withAlpha(Qt::black, 30));
    // The label is left out here because the spinner child occupies the centre.
    if (m_loading)
        return;
    p.setFont(labelFont());
    p.setPen(Qt::white);
    TextPaint::draw(p, box, Qt::AlignCenter, text());
}
