/*
 * Paints a rounded gradient button and runs a stored callback when it is clicked. QAbstractButton
 * supplies the text, the pressed state and the clicked signal, which the constructor ties to the
 * callback. Colours are read from the design tokens on every paint, so a theme change needs only a
 * repaint.
 */
#include "widgets/gradient_action_button.h"

#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "utils/log_utils.h"

#include <QPainter>
#include <QPainterPath>

#include <exception>

GradientActionButton::GradientActionButton(const QString &label, int height, std::function<void()> onPressed,
                                           QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed)), m_height(height)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty std::function would throw std::bad_function_call when called, so a button
        // without an action ends here.
        if (!m_onPressed)
            return;
        // Exceptions must not travel out of a slot into Qt's event handling, so they end here as
        // log entries.
        try {
            m_onPressed();
        } catch (const std::exception &e) {
            LogUtils::printLog(QStringLiteral("GradientActionButton"), QString::fromUtf8(e.what()), {}, LogLevel::error);
        } catch (...) {
            LogUtils::printLog(QStringLiteral("GradientActionButton"), QStringLiteral("unknown error"), {}, LogLevel::error);
        }
    });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void GradientActionButton::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

QSize GradientActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * AppTheme::buttonPaddingH, m_height};
}

void GradientActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the fill, the pressed shade and the label all dim together.
    p.setOpacity(m_dimmed ? dimmedOpacity : 1.0);
    const QRectF box = QRectF(rect());
    const qreal radius = AppTheme::buttonRadius;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, DesignTokens::primary());
    gradient.setColorAt(1, withOpacity(DesignTokens::primary(), 0.8));
    p.fillPath(shape, gradient);
    // The shade reuses the same path and so keeps to the rounded corners.
    if (isDown())
        p.fillPath(shape, withOpacity(QColor(Qt::black), 0.08));

    const AppTheme theme = AppTheme::build(DesignTokens::isDark(), DesignTokens::primary(), DesignTokens::secondary());
    TextStyleSpec label = theme.buttonLabelStyle();
    p.setFont(theme.font(label));
    p.setPen(QColor(Qt::white));
    TextPaint::draw(p, box, Qt::AlignCenter, text());
}
