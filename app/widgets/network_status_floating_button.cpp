/*
 * Shows a round warning button in a corner of its parent while the status source reports no
 * connection. The source's connected() value drives everything visible: rebuild() turns it into
 * m_offline, size, position and visibility. An event filter on the parent keeps the position right
 * as the parent resizes or changes. A tap starts the check() coroutine, which does not touch the
 * tile itself; the tile goes only when the source reports the connection back.
 */
#include "widgets/network_status_floating_button.h"

#include "design/app_icon.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "global/services/network_monitor_service.h"

#include "design/app_color.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "utils/log_utils.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
const QString kNetworkStatusFloatingButtonTag = QStringLiteral("NetworkStatusFloatingButton");
const QColor kOfflineRed = QColor(Palette::red500);
constexpr qreal kNetworkStatusFloatingButtonIconSize = 24;
constexpr int kLabelPx = 10;
} // namespace

NetworkStatusFloatingButton::NetworkStatusFloatingButton(QWidget *parent)
    : NetworkStatusFloatingButton(&NetworkMonitorService::to(), parent)
{
}

NetworkStatusFloatingButton::NetworkStatusFloatingButton(NetworkStatusSource *source, QWidget *parent)
    : QWidget(parent), m_source(source)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(withOpacity(kOfflineRed, 0.3));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(8);
    setGraphicsEffect(shadow);
    m_watchedParent = parent;
    if (parent)
        parent->installEventFilter(this);
    if (m_source)
        m_source->connected().subscribe(this, [this](const bool &connected) { rebuild(connected); });
    // Sets the first state from the current value, so the button does not depend on a later change
    // to appear. Without a source the network counts as reachable and the tile stays hidden.
    rebuild(m_source ? m_source->connected().value() : true);
}

void NetworkStatusFloatingButton::rebuild(bool connected)
{
    // Set before place(), which does nothing while the button is not offline.
    m_offline = !connected;
    if (m_offline) {
        setFixedSize(tileSide, tileSide);
        place();
        show();
        // Keeps the tile above siblings that were added to the parent after it.
        raise();
    } else {
        hide();
        setFixedSize(0, 0);
    }
    update();
}

void NetworkStatusFloatingButton::place()
{
    if (!parentWidget() || !m_offline)
        return;
    const QSize area = parentWidget()->size();
    // In a parent of 400 x 800 the tile lands at x = 400 - 16 - 56 = 328 and y = 800 - 100 - 56 =
    // 644.
    move(area.width() - rightInset - tileSide, area.height() - bottomInset - tileSide);
}

bool NetworkStatusFloatingButton::event(QEvent *event)
{
    // ParentChange arrives when parentWidget() is already the new one, so the old parent is known
    // only from m_watchedParent. The filter has to move along, or resizes of the new parent would
    // go unnoticed.
    if (event->type() == QEvent::ParentChange) {
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = parentWidget();
        if (m_watchedParent)
            m_watchedParent->installEventFilter(this);
        place();
    }
    return QWidget::event(event);
}

bool NetworkStatusFloatingButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed, not consumed, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

void NetworkStatusFloatingButton::paintEvent(QPaintEvent *)
{
    if (!m_offline)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOfflineRed);
    painter.drawEllipse(QRectF(0, 0, tileSide, tileSide));

    QFont font = this->font();
    font.setPixelSize(kLabelPx);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal labelH = metrics.height();
    // Centres icon and label as one block: with a label 14 high, top is (56 - 24 - 14) / 2 = 9,
    // the icon fills 9 to 33 and the label 33 to 47.
    const qreal top = (tileSide - kNetworkStatusFloatingButtonIconSize - labelH) / 2;
    const QColor white = AppColor::colors().white;
    AppIcon::paint(painter, Icons::wifi_off, QRectF((tileSide - kNetworkStatusFloatingButtonIconSize) / 2, top, kNetworkStatusFloatingButtonIconSize, kNetworkStatusFloatingButtonIconSize), white);
    painter.setFont(font);
    painter.setPen(white);
    TextPaint::draw(painter, QRectF(0, top + kNetworkStatusFloatingButtonIconSize, tileSide, labelH),
        Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("网络"));
}

void NetworkStatusFloatingButton::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to QWidget's handler, which ignores the event so that it can reach the
    // parent.
    if (event->button() != Qt::LeftButton || !m_offline) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void NetworkStatusFloatingButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the position test, so a press that is dragged off the tile and released there
    // ends without a check.
    m_pressed = false;
    event->accept();
    // One check at a time: taps while one runs add nothing.
    if (rect().contains(event->position().toPoint()) && !m_checking && m_source)
        fw::fireAndForget(check(), QStringLiteral("NetworkStatusFloatingButton.check"));
}

QCoro::Task<> NetworkStatusFloatingButton::check()
{
    // The widget may be destroyed while the check is awaited; after the co_await, members may be
    // touched only once this pointer has been tested.
    QPointer<NetworkStatusFloatingButton> self(this);
    // A QCoro::Task runs at once up to its first suspension, so the flag is up before
    // mouseReleaseEvent() returns and a second tap finds it set.
    m_checking = true;
    bool found = false;
    try {
        auto checking = m_source->checkNetworkManually();
        found = co_await checking;
    } catch (const std::exception &error) {
        // An exception leaves found false, so the closing log line below reports the network as
        // still unavailable as well.
        LogUtils::printLog(kNetworkStatusFloatingButtonTag,
            QStringLiteral("网络检查失败: ") + QString::fromUtf8(error.what()), {}, LogLevel::warn);
    }
    if (!self)
        co_return;
    m_checking = false;
    LogUtils::printLog(
        kNetworkStatusFloatingButtonTag, found ? QStringLiteral("网络已恢复") : QStringLiteral("网络仍不可用"));
}
