/*
 * Paints the bar by hand and turns a left click released inside it into a confirmation dialog. The
 * release handler starts the dialog coroutine without waiting for it, so the answer reaches the
 * stored callback through a lambda handed to the dialog, not through a return value.
 */
#include "modules/mine/views/logout_button.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "utils/dialog_utils.h"
#include "widgets/settings/mine_palette.h"
#include "widgets/settings/settings_text.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

LogoutButton::LogoutButton(std::function<void()> onLogout, QWidget *parent)
    : QWidget(parent), m_onLogout(std::move(onLogout))
{
    setObjectName(QStringLiteral("LogoutButton"));
    setFixedHeight(barHeight);
    setCursor(Qt::PointingHandCursor);
}

QCoro::Task<> LogoutButton::_showLogoutDialog()
{
    // Copied out of the member, so the lambda holds its own callback and need not read the button
    // again while the dialog is open. With an empty callback, confirming runs nothing.
    std::function<void()> onLogout = m_onLogout;
    std::function<void()> confirmed = [onLogout] {
        if (onLogout)
            onLogout();
    };
    // An exception from showing or awaiting the dialog ends here as a line on stderr, and the
    // coroutine still completes normally.
    try {
        auto shown = DialogUtils::showConfirmDialog(QStringLiteral("确认退出"),
            QStringLiteral("您确定要退出登录吗？退出后需要重新登录才能使用应用功能。"), std::move(confirmed),
            QStringLiteral("确认退出"), QStringLiteral("取消"), true, true);
        co_await shown;
    } catch (...) {
        const QString text = fw::describeException(std::current_exception());
        std::fprintf(stderr, "退出登录按钮处理失败: %s\n", text.toUtf8().constData());
    }
}

void LogoutButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red = MinePalette::signOutRed();
    // The half pixel inset keeps the 1 wide outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(red, 0.25), 1));
    p.setBrush(withOpacity(red, DesignTokens::isDark() ? 0.16 : 0.08));
    p.drawRoundedRect(box, 16, 16);
    const QFont font = settingsui::font(16, QFont::DemiBold);
    const QString text = QStringLiteral("退出登录");
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const qreal iconSide = 22;
    const qreal total = iconSide + 8 + textWidth;
    // Icon, gap and text are centred as one group: with text 64 wide the total is 94, so around a
    // centre of 150 the icon starts at 103 and the text at 133.
    const qreal left = box.center().x() - total / 2;
    AppIcon::paint(p, Icons::logout, QRectF(left, box.center().y() - iconSide / 2, iconSide, iconSide), red);
    p.setFont(font);
    p.setPen(red);
    TextPaint::draw(p,
        QRectF(left + iconSide + 8, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void LogoutButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the bar cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        fw::fireAndForget(_showLogoutDialog(), QStringLiteral("LogoutButton._showLogoutDialog"));
}
