/*
 * Creates settings cards and icon tiles with shared defaults; both are returned without a parent,
 * so the caller must place them in a layout or widget that owns them.
 */
#include "widgets/settings_card_widget.h"

#include "design/app_icon.h"
#include "widgets/settings_card.h"
#include "widgets/settings_icon_tile.h"

SettingsCard *SettingsCardWidget::buildCard(QWidget *child, std::function<void()> onTap, std::optional<QMargins> padding)
{
    const QMargins inner =
        padding.value_or(QMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding));
    return new SettingsCard(child, std::move(onTap), inner);
}

SettingsIconTile *SettingsCardWidget::buildIconContainer(IconName icon)
{
    return new SettingsIconTile(icon);
}
