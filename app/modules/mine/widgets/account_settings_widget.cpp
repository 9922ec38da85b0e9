/*
 * Builds the section title and one card in the constructor, and gives the card and its button the
 * same action. That action only opens the deletion flow; no account data is touched here. The
 * light or dark colours are read once, so a widget that already exists keeps them when the theme
 * changes.
 */
#include "modules/mine/widgets/account_settings_widget.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A free function that uses no widget state, so it can serve both as the card's tap action and as
// the button's slot. The navigation task is not awaited, so the tap handler returns at once.
void openDeletion()
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::deleteAccountFlow),
                      QStringLiteral("AccountSettingsWidget.open"));
}
} // namespace

AccountSettingsWidget::AccountSettingsWidget(QWidget *parent) : QWidget(parent)
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(8);
    auto *title = new QHBoxLayout;
    auto *bar = new QWidget;
    // The radius of 2 in the style sheet is half of this width of 4, which makes the ends of the
    // bar round.
    bar->setFixedSize(4, 18);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(settingsui::css(QColor(Palette::flatPurple))));
    title->addWidget(bar);
    title->addWidget(settingsui::label(QStringLiteral("账号"), settingsui::font(16, QFont::Bold),
                         dark ? QColor(Qt::white) : QColor(Palette::charcoal)),
        1);
    column->addLayout(title);

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsGlyphTile(Icons::warning, QColor(Palette::carrot)));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::label(QStringLiteral("注销账号"), settingsui::font(15, QFont::Bold),
                                       settingsui::titleColour(dark)));
    texts->addWidget(settingsui::label(QStringLiteral("谨慎操作：注销将清除账户数据且不可恢复"), settingsui::font(12),
                                       settingsui::subtitleColour(dark), nullptr, true));
    row->addLayout(texts, 1);
    auto *start = new QPushButton(QStringLiteral("开始"));
    start->setObjectName(QStringLiteral("DeleteAccountStart"));
    start->setCursor(Qt::PointingHandCursor);
    settingsui::setFont(start, settingsui::font(14, QFont::DemiBold));
    start->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px; }")
            .arg(settingsui::css(QColor(Palette::carrot))));
    // A push button accepts its mouse events instead of passing them to its parent, so it needs
    // its own connection beside the card's action. With `this` as context, the connection ends
    // with the widget.
    connect(start, &QPushButton::clicked, this, &openDeletion);
    row->addWidget(start);
    column->addWidget(SettingsCardWidget::buildCard(content, &openDeletion));
}
