/*
 * Runs a caller's action on click and paints the tinted box and icon by hand. The flag kept by
 * setLoading() decides whether the spinner shows, whether a click reaches the action and whether
 * the icon is drawn. Painting asks tint() each time, but the spinner holds its own colour, so the
 * theme callback passes it the new one before repainting.
 */
#include "widgets/unified_app_bar_button.h"
#include "widgets/outside_text.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "utils/log_utils.h"
#include "widgets/progress_spinner.h"
#include "design/theme_watch.h"

#include <QPainter>

#include <exception>

UnifiedAppBarButton::UnifiedAppBarButton(IconName icon, std::function<void()> onPressed, std::optional<QString> tooltip,
                                         bool isLoading, std::optional<QColor> color, QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
    , m_color(color)
    , m_glyph(icon)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    if (tooltip)
        OutsideText::setToolTip(this, *tooltip);
    m_spinner = new ProgressSpinner(iconSide, 2, tint(), this);
    m_spinner->move((side - iconSide) / 2, (side - iconSide) / 2);
    // Must follow the creation of the spinner, which setLoading() shows or hides.
    setLoading(isLoading);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_loading || !m_onPressed)
            return;
        // Keeps a std::exception from escaping through Qt's signal delivery; other thrown types
        // still pass.
        try {
            m_onPressed();
        } catch (const std::exception &e) {
            LogUtils::printLog(QStringLiteral("UnifiedAppBarButton"), QStringLiteral("action failed: %1").arg(e.what()),
                               {}, LogLevel::error);
        }
    });
    ThemeWatch::onThemeChanged(this, [this] {
        m_spinner->setArcColor(tint());
        update();
    });
}

void UnifiedAppBarButton::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    update();
}

QColor UnifiedAppBarButton::tint() const
{
    return m_color.value_or(DesignTokens::primary());
}

bool UnifiedAppBarButton::hitButton(const QPoint &pos) const
{
    // The right margin is spacing, not part of the button.
    return QRect(0, 0, side, side).contains(pos);
}

void UnifiedAppBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = tint();
    // The half-pixel inset centres the 1-wide pen on pixels: 0.5 to 35.5 in a side of 36.
    const QRectF box(0.5, 0.5, side - 1, side - 1);
    p.setPen(QPen(withOpacity(c, 0.3), 1));
    p.setBrush(withOpacity(c, 0.1));
    p.drawRoundedRect(box, 10, 10);
    // The inset is (36 - 18) / 2 = 9, the same spot the spinner takes.
    if (!m_loading)
        AppIcon::paint(p, m_glyph, QRectF((side - iconSide) / 2.0, (side - iconSide) / 2.0, iconSide, iconSide), c);
}
