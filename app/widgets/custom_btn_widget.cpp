/*
 * Paints a rounded button by hand and runs a stored callback on each click. The label is kept as
 * the QAbstractButton text, so measuring and painting read the same string and font.
 */
#include "widgets/custom_btn_widget.h"

#include "design/app_font.h"
#include "design/text_paint.h"
#include "utils/log_utils.h"

#include <QPainter>

#include <exception>

CustomBtnWidget::CustomBtnWidget(const QString &label, std::function<void()> onPressed, QColor color, QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
    , m_color(color)
{
    setText(label);
    AppFont::setScaledFont(this, 16);
    setMinimumSize(343, 48);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_onPressed)
            return;
        // Exceptions must not leave a slot and enter Qt's event loop, so a failing action ends as
        // a log entry.
        try {
            m_onPressed();
        } catch (const std::exception &e) {
            LogUtils::printLog(QStringLiteral("CustomBtnWidget"), QStringLiteral("action failed: %1").arg(e.what()), {},
                               LogLevel::error);
        }
    });
}

QSize CustomBtnWidget::sizeHint() const
{
    // Leaves 24 px either side of the text: a 400 px label hints 448, a 200 px one stays at 343.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text()) + 48;
    return {qMax(343, textWidth), 48};
}

void CustomBtnWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? m_color.darker(110) : m_color);
    // Half the height caps the radius: 24 at a height of 48, the full 30 from 60 up.
    const qreal r = qMin<qreal>(30, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setPen(Qt::black);
    p.setFont(font());
    TextPaint::draw(p, rect(), Qt::AlignCenter, text());
}
