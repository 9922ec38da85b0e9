#pragma once


#include "design/app_icon.h"
#include <QMargins>

#include <functional>
#include <optional>

class QWidget;
class SettingsCard;
class SettingsIconTile;

/// Builders for the frosted cards and coloured icon tiles shared by the settings page, the
/// dictionary history and the memory-curve panel.
class SettingsCardWidget {
public:
    static constexpr int defaultPadding = 16;

    /// A frosted card around `child` (owned by the card); `onTap` makes the card one tap area;
    /// `padding` defaults to 16 on all sides.
    static SettingsCard *buildCard(QWidget *child, std::function<void()> onTap = {},
                                   std::optional<QMargins> padding = std::nullopt);
    /// A 40 × 40 icon tile in the primary colour.
    static SettingsIconTile *buildIconContainer(IconName icon);
};
