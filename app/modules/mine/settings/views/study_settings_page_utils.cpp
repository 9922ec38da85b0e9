/*
 * Supplies the shared building blocks of the settings items and runs the cache clearing from
 * question to notice. _showClearCacheBottomSheet builds the sheet, presents it on the current
 * window's modal layer and waits for the button's answer. Only a true answer starts
 * confirmClearCache, as a separate task that awaits the controller and then shows the notice. The
 * page travels through both coroutines as a QPointer, so its destruction during a wait can be
 * noticed.
 */
#include "modules/mine/settings/views/study_settings_page_utils.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "global/services/study_settings_controller.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

/// The confirmation sheet: white or dark, rounded top corners.
class ClearCacheSheet : public QWidget {
public:
    explicit ClearCacheSheet(bool dark) : m_dark(dark) { setObjectName(QStringLiteral("ClearCacheSheet")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::cardColor(m_dark));
        QPainterPath path;
        // The shape reaches 20 px below the widget, which is more than the radius of 16, so the
        // lower corners are clipped away and the bottom edge stays straight. In a sheet 200 high
        // the shape ends at 220 and its lower curves start at 204, already out of sight.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 16, 16);
        p.drawPath(path);
    }

private:
    bool m_dark;
};

/// The notice bar shown at the bottom after the clearing: title and message, 2 s.
QWidget *buildNotice(bool dark)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("ClearCacheNotice"));
    // Has the style sheet's background painted on this plain QWidget.
    bar->setAttribute(Qt::WA_StyledBackground);
    // The selector names the bar by its object name, so the labels inside do not pick up the
    // background and radius. Renaming the object means changing the selector too.
    bar->setStyleSheet(QStringLiteral("#ClearCacheNotice { background: %1; border-radius: 12px; }")
                           .arg(settingsui::css(DesignTokens::cardColor(dark))));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(settingsui::label(QStringLiteral("已清除缓存"), settingsui::font(14, QFont::Bold),
                                        settingsui::titleColour(dark)));
    column->addWidget(settingsui::label(QStringLiteral("缓存清理完成"), settingsui::font(13),
                                        settingsui::subtitleColour(dark)));
    bar->setFixedWidth(360);
    return bar;
}

QPushButton *sheetButton(const QString &text, bool filled, std::optional<IconName> glyph = std::nullopt)
{
    auto *button = new QPushButton(text);
    if (glyph) {
        // The icon takes the colour of the button's text: white on the filled button, primary on
        // the outlined one.
        button->setIcon(AppIcon::icon(*glyph, filled ? QColor(Qt::white) : DesignTokens::primary()));
        button->setIconSize(QSize(18, 18));
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    settingsui::setFont(button, settingsui::font(15, QFont::DemiBold));
    const QString primary = settingsui::css(DesignTokens::primary());
    // In the outlined variant %1 appears twice, and the single arg() fills both the text and the
    // border colour.
    button->setStyleSheet(filled
            ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
                  .arg(primary, settingsui::css(Qt::white))
            : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                             "border-radius: 12px; }")
                  .arg(primary));
    return button;
}

} // namespace

SettingsCard *StudySettingsPageUtils::_buildSettingsCard(QWidget *content, std::function<void()> onTap)
{
    return SettingsCardWidget::buildCard(content, std::move(onTap));
}

SettingsGlyphTile *StudySettingsPageUtils::_buildIconContainer(IconName glyph)
{
    return new SettingsGlyphTile(glyph);
}

SettingsToggleRow *StudySettingsPageUtils::_buildToggleSetting(const QString &title, const QString &description,
                                                               IconName glyph, ToggleSource value,
                                                               std::function<void()> onChanged)
{
    // The row is created without a parent; the caller places it in a layout.
    return new SettingsToggleRow(title, description, glyph, std::move(value), std::move(onChanged));
}

QCoro::Task<> StudySettingsPageUtils::_showClearCacheBottomSheet(QPointer<QWidget> page)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Returning before the sheet is created leaves nothing to clean up when there is no window.
    if (!window)
        co_return;
    // Read once: the sheet keeps this value in m_dark and goes on painting with it while open.
    const bool dark = DesignTokens::isDark();
    auto *sheet = new ClearCacheSheet(dark);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *iconBox = new QWidget;
    iconBox->setFixedSize(40, 40);
    iconBox->setAttribute(Qt::WA_StyledBackground);
    iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                               .arg(settingsui::css(withOpacity(DesignTokens::primary(), 0.12))));
    auto *iconLayout = new QHBoxLayout(iconBox);
    // Margins of 10 on each side of the 40 px box leave exactly the 20 px the glyph needs.
    iconLayout->setContentsMargins(10, 10, 10, 10);
    iconLayout->addWidget(new GlyphIcon(Icons::clean_hands, 20, DesignTokens::primary()));
    head->addWidget(iconBox, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::label(QStringLiteral("清除应用缓存"), settingsui::font(16, QFont::Bold),
                                       settingsui::titleColour(dark)));
    texts->addWidget(settingsui::label(
        QStringLiteral("将清理语音缓存、预加载队列、学习计划与统计缓存等。此操作不会删除你的学习数据。"),
        settingsui::font(13), settingsui::subtitleColour(dark), nullptr, true));
    head->addLayout(texts, 1);
    column->addLayout(head);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = sheetButton(QStringLiteral("取消"), false);
    QPushButton *confirm = sheetButton(QStringLiteral("立即清除"), true, Icons::cleaning_services);
    cancel->setObjectName(QStringLiteral("ClearCacheCancel"));
    confirm->setObjectName(QStringLiteral("ClearCacheConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);

    fw::ModalLayer *modal = window->modalLayer();
    // The value given to close() is the answer read from present() below. The sheet is the context
    // object, so both connections end with it.
    QObject::connect(cancel, &QPushButton::clicked, sheet, [modal, sheet] { modal->close(sheet, false); });
    QObject::connect(confirm, &QPushButton::clicked, sheet, [modal, sheet] { modal->close(sheet, true); });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    // Suspends until the sheet is closed. The code after this point uses only the result and the
    // page pointer, not the sheet or the window.
    const std::optional<QVariant> result = co_await modal->present(sheet, options);
    // An empty result counts as a refusal, just like false. Awaiting the clearing here instead
    // would keep this task pending until the caches are done.
    if (result && result->toBool())
        fw::fireAndForget(confirmClearCache(page), QStringLiteral("StudySettingsPage.clearAppCache"));
}

QCoro::Task<> StudySettingsPageUtils::confirmClearCache(QPointer<QWidget> page)
{
    // Without a registered controller nothing is cleared and no notice appears.
    auto *controller = fw::Container::instance().tryFind<StudySettingsController>();
    if (!controller)
        co_return;
    co_await controller->clearAppCache();
    // The window is looked up only after the wait, since it may have changed meanwhile. By now the
    // clearing is done; a missing window or a destroyed page merely suppresses the notice.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !page)
        co_return;
    window->toastLayer()->show(buildNotice(DesignTokens::isDark()), Qt::AlignBottom | Qt::AlignHCenter, 2000);
}
