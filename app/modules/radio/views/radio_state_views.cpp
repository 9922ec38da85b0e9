/*
 * Builds the full-area views for when there is no station list to show: two loaders, an empty
 * state and a regional notice. Each one places a single column between the two stretches of
 * _MinimalBackground, either through the base constructor or by inserting it afterwards. Retry and
 * advanced mode are left to callbacks given by the creator, while the customer service page is
 * opened from here.
 */
#include "modules/radio/views/radio_state_views.h"

#include "config/contact_settings.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/radio/views/radio_style.h"
#include "modules/webview/web_view_page.h"
#include "utils/page_animation_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/tap_area.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps the "\n" in the two-line messages as a line break, where rich text would fold
// it into a space.
QLabel *label(const QString &text, qreal px, int weight, const QColor &colour)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    AppFont::setScaledFont(l, px, weight);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// Returns a box without a parent; the caller has to put it into a layout, which then takes it
// over.
QWidget *loaderColumn(const QString &title, const QString &subtitle)
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    auto *loader = new LoadingAnimation(LoadingType::gif, LoadingSize::large);
    // 1.2 times the large size.
    loader->setFixedSize(58, 58);
    column->addWidget(loader, 0, Qt::AlignHCenter);
    // Comes on top of the column's spacing of 10, so the title sits 18 px below the loader.
    column->addSpacing(8);
    column->addWidget(label(title, 18, QFont::Bold, RadioStyle::mainText(dark)));
    column->addWidget(label(subtitle, 14, QFont::Normal, RadioStyle::subText(dark)));
    return box;
}

QPushButton *pillButton(IconName icon, const QString &text, const QColor &colour)
{
    auto *button = new QPushButton(AppIcon::icon(icon, colour), text);
    button->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(button, 14, QFont::DemiBold);
    QColor tint = colour;
    // The tint is a copy, so the text and icon keep the full colour. HexArgb below carries this
    // alpha into the style sheet.
    tint.setAlphaF(0.12f);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 20px;"
                                         " padding: 10px 22px; }")
                              .arg(colour.name(QColor::HexArgb), tint.name(QColor::HexArgb)));
    return button;
}

} // namespace

// Equal stretches above and below centre the child vertically. With a child the items are stretch,
// child, stretch. With null only the stretches remain, at 0 and 1, and a subclass must insert its
// content at index 1 to have it centred.
_MinimalBackground::_MinimalBackground(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 24, 20, 24);
    layout->addStretch(1);
    if (child)
        layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

// The column is built as a base constructor argument, before this object exists, so it has to come
// from a free function and can use no member.
RadioLocationCheckingState::RadioLocationCheckingState(QWidget *parent)
    : _MinimalBackground(loaderColumn(QStringLiteral("正在定位"), QStringLiteral("获取地区电台信息中...")), parent)
{
    setObjectName(QStringLiteral("RadioLocationCheckingState"));
}

RadioLoadingState::RadioLoadingState(QWidget *parent)
    : _MinimalBackground(loaderColumn(QStringLiteral("连接中"), QStringLiteral("正在加载电台列表...")), parent)
{
    setObjectName(QStringLiteral("RadioLoadingState"));
}

// The base gets no child, because the content assigns m_retry and connects to this object, which
// is possible only once the base is constructed.
RadioEmptyState::RadioEmptyState(std::function<void()> onRetry, QWidget *parent) : _MinimalBackground(nullptr, parent)
{
    setObjectName(QStringLiteral("RadioEmptyState"));
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    column->addWidget(
        new GlyphIcon(Icons::radio, 72, RadioStyle::withAlpha(RadioStyle::subText(dark), 0.35)), 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("暂无电台"), 18, QFont::Bold, RadioStyle::mainText(dark)));
    column->addWidget(
        label(QStringLiteral("未能获取到电台数据\n请检查网络后重试"), 14, QFont::Normal, RadioStyle::subText(dark)));
    column->addSpacing(8);
    m_retry = pillButton(Icons::refresh, QStringLiteral("重新加载"), DesignTokens::primary());
    m_retry->setObjectName(QStringLiteral("radioRetryButton"));
    // The callback is copied into the connection and so lives as long as it does. An empty
    // function makes the tap do nothing.
    connect(m_retry, &QPushButton::clicked, this, [onRetry] {
        if (onRetry)
            onRetry();
    });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    // layout() returns a plain QLayout, which has no insertWidget(). The cast holds because the
    // base constructor installs a QVBoxLayout. Index 1 lies between its two stretches.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, box, 0, Qt::AlignHCenter);
}

RadioChinaMainlandRestrictionState::RadioChinaMainlandRestrictionState(
    std::function<void()> onAdvancedModeRequested, QWidget *parent)
    : _MinimalBackground(nullptr, parent), m_onAdvancedModeRequested(std::move(onAdvancedModeRequested))
{
    setObjectName(QStringLiteral("RadioChinaMainlandRestrictionState"));
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    auto *tap = new TapArea;
    tap->setObjectName(QStringLiteral("radioRestrictionIcon"));
    // Larger than the 80 px icon, which leaves a margin of 8 px on each side that also takes taps.
    tap->setFixedSize(96, 96);
    auto *tapLayout = new QVBoxLayout(tap);
    tapLayout->setContentsMargins(0, 0, 0, 0);
    tapLayout->addWidget(
        new GlyphIcon(RadioIcons::public_off, 80, RadioStyle::withAlpha(RadioStyle::subText(dark), 0.4)), 0,
        Qt::AlignCenter);
    tap->onTap = [this] { _handleTap(); };
    m_icon = tap;
    column->addWidget(tap, 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("暂不支持该地区"), 18, QFont::Bold, RadioStyle::mainText(dark)));
    column->addWidget(label(QStringLiteral("抱歉，电台功能目前仅面向海外用户开放\n检测到您位于中国大陆地区"), 14,
        QFont::Normal, RadioStyle::subText(dark)));
    m_service = new QPushButton(QStringLiteral("咨询客服"));
    m_service->setObjectName(QStringLiteral("radioCustomerServiceButton"));
    m_service->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(m_service, 15, QFont::DemiBold);
    m_service->setFlat(true);
    m_service->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 16px; }")
                                 .arg(DesignTokens::primary().name(QColor::HexArgb)));
    // Captures nothing, so opening the page does not depend on this view staying alive.
    connect(m_service, &QPushButton::clicked, this, [] {
        fw::fireAndForget(PageAnimationUtils::navigateWithSlide(
                              new WebViewPage(ContactSettings::customerServiceUrl(), QStringLiteral("咨询客服"))),
            QStringLiteral("RadioChinaMainlandRestrictionState.customerService"));
    });
    column->addWidget(m_service, 0, Qt::AlignHCenter);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, box, 0, Qt::AlignHCenter);
}

// Counts taps by the gap to the previous one, not by the total time. Taps at 0, 1500 and 3000 ms
// make three, although they span 3 s. With the third at 3600 ms the gap is 2100, so the count
// drops to 0 and that tap becomes the first of a new run. A gap of exactly 2000 still counts.
void RadioChinaMainlandRestrictionState::_handleTap()
{
    const qint64 now = fw::Clock::instance().nowMs();
    if (_lastTapTime && now - *_lastTapTime > tapWindowMs)
        _tapCount = 0;
    _lastTapTime = now;
    ++_tapCount;
    if (_tapCount >= 3) {
        // Reset before the callback runs, so a callback that leads back here starts from zero, and
        // a fourth quick tap counts as 1 instead of asking again.
        _tapCount = 0;
        if (m_onAdvancedModeRequested)
            m_onAdvancedModeRequested();
    }
}
