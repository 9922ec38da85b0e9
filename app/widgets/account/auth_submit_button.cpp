#include "widgets/account/auth_submit_button.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/button_loading.h"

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
    return {200, m_height};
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
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void AuthSubmitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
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
    if (m_loading)
        return;
    QFont f = font();
    f.setPixelSize(AppFont::scaledPixels(16));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text());
}
