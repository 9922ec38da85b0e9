/*
 * Draws a bell whose look depends on one stored number, the unread count. The constructor and
 * later callers both go through setUnreadCount, which refreshes the tooltip and schedules a
 * repaint; painting then derives the tint and the badge from that count. A left click released
 * inside the widget runs the tap callback, and the count stays as it is until setUnreadCount is
 * called again.
 */
#include "modules/mine/views/message_notification_button.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "modules/mine/views/mine_cards_palette.h"
#include "widgets/outside_text.h"
#include "widgets/settings/settings_text.h"

#include <QMouseEvent>
#include <QPainter>

MessageNotificationButton::MessageNotificationButton(int unreadCount, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("MessageNotificationButton"));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setUnreadCount(unreadCount);
}

void MessageNotificationButton::setUnreadCount(int count)
{
    // Stored unclamped: zero and negative counts are both treated as nothing unread by the
    // tooltip, the tint and the badge.
    m_unread = count;
    OutsideText::setToolTip(this, tooltipFor(count));
    update();
}

QString MessageNotificationButton::tooltipFor(int count)
{
    if (count < 1)
        return QStringLiteral("站内信");
    return QStringLiteral("您有%1条未读消息").arg(count);
}

QString MessageNotificationButton::badgeText(int count)
{
    if (count < 1)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void MessageNotificationButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = DesignTokens::primary();
    const bool unread = m_unread > 0;
    p.setPen(Qt::NoPen);
    p.setBrush(unread ? withOpacity(primary, 0.12) : Qt::transparent);
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    const QColor bell = unread ? primary : settingsui::titleColour(DesignTokens::isDark());
    AppIcon::paint(p, Icons::notifications, QRectF(11, 11, 22, 22), bell);
    // The badge goes on last because it overlaps the bell's corner.
    const QString text = badgeText(m_unread);
    if (text.isEmpty())
        return;
    const QFont font = settingsui::font(10, QFont::Bold);
    // One digit gets 6 of padding a side, longer texts 4. The minimum of 18 equals the height, so
    // a narrow digit sits in a circle; "99+" measuring 20 gives 28, and the pill then starts at x
    // = 16 and grows leftwards from the fixed right edge.
    const int pad = m_unread < 10 ? 6 : 4;
    const qreal w = qMax<qreal>(18, QFontMetricsF(font).horizontalAdvance(text) + 2 * pad);
    const QRectF pill(side - w, 0, w, 18);
    p.setBrush(MineCardsPalette::badgeRed());
    p.drawRoundedRect(pill, 9, 9);
    p.setFont(font);
    p.setPen(MineCardsPalette::white());
    TextPaint::draw(p, pill, Qt::AlignCenter, text);
}

void MessageNotificationButton::mouseReleaseEvent(QMouseEvent *event)
{
    // An empty callback is allowed; the click then does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
