/*
 * Lays out a fixed-height settings row and keeps its switch and tag in step with one stored value.
 * The constructor reads that value once from the service and has refresh() show it. A click on the
 * switch or a release inside the row leads to flip(), which waits for the service's setter before
 * storing the new value and refreshing again.
 */
#include "modules/settings/marketing_poster_toggle_widget.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

MarketingPosterToggleWidget::MarketingPosterToggleWidget(std::optional<PosterSwitch> service, QWidget *parent)
    : QWidget(parent), m_service(std::move(service))
{
    setFixedHeight(50);
    setCursor(Qt::PointingHandCursor);
    const bool dark = DesignTokens::isDark();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(12);
    row->addWidget(new GlyphIcon(Icons::campaign, 28, QColor(Palette::grey500)));
    QLabel *title = settingsui::label(QStringLiteral("营销海报"), settingsui::font(16), settingsui::titleColour(dark));
    row->addWidget(title);
    ThemeWatch::onThemeChanged(
        title, [title] { settingsui::setLabelColour(title, settingsui::titleColour(DesignTokens::isDark())); });
    m_tag = settingsui::label(QStringLiteral("已关闭"), settingsui::font(11), QColor(Palette::grey500));
    m_tag->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %2; border-radius: 6px; padding: 1px 6px;")
            .arg(settingsui::css(QColor(Palette::grey500)), settingsui::css(QColor(Palette::grey400))));
    // A small tag: the row would stretch it to its own height.
    row->addWidget(m_tag, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_switch = new SettingsSwitch(true);
    m_switch->setEnabled(m_service.has_value());
    connect(m_switch, &QAbstractButton::clicked, this, &MarketingPosterToggleWidget::flip);
    row->addWidget(m_switch);
    if (m_service && m_service->isPosterEnabled)
        m_value = m_service->isPosterEnabled();
    // Comes last because it dereferences both m_tag and m_switch.
    refresh();
}

bool MarketingPosterToggleWidget::isTagShown() const
{
    // isHidden() gives the tag's own state; isVisible() would also be false while the row's window
    // is not shown.
    return !m_tag->isHidden();
}

void MarketingPosterToggleWidget::flip()
{
    if (!m_service || !m_service->setPosterEnabled)
        return;
    const bool next = !shownValue();
    // The lambda captures nothing: its arguments are copied into the coroutine frame, so the
    // setter outlives both the lambda object and the row.
    fw::fireAndForget(
        [](QPointer<MarketingPosterToggleWidget> self, std::function<QCoro::Task<>(bool)> set, bool v) -> QCoro::Task<> {
            co_await set(v);
            // The row may be destroyed during the write; then only the toast remains to be done.
            // If the setter throws, the old value stays and no toast appears.
            if (self) {
                self->m_value = v;
                self->refresh();
            }
            ToastUtils::showSuccess(v ? QStringLiteral("已开启营销海报显示") : QStringLiteral("已关闭营销海报显示"));
        }(QPointer<MarketingPosterToggleWidget>(this), m_service->setPosterEnabled, next),
        QStringLiteral("MarketingPosterToggleWidget.flip"));
}

void MarketingPosterToggleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The row keeps the mouse from press to release, so a release can lie outside it; dragging off
    // cancels the tap.
    if (rect().contains(event->position().toPoint()))
        flip();
}

void MarketingPosterToggleWidget::refresh()
{
    m_switch->setOn(shownValue());
    m_tag->setVisible(!shownValue());
}
