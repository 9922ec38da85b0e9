#pragma once

#include "design/app_icon.h"
#include "widgets/settings/settings_toggle_row.h"

#include <QPointer>

#include <QCoroTask>

#include <functional>

class QWidget;
class SettingsCard;
class SettingsGlyphTile;

/// The pieces every item of the study settings screen is made of: the frosted card, the icon
/// tile, the generic switch row, and the confirmation sheet of the cache clearing.
class StudySettingsPageUtils {
    friend class StudySettingsPage;
    friend class StudySettingsPageItems;
    friend class StudySettingsPageLayout;

public:
    /// What the sheet's confirm button starts; the sheet is closed first.
    static QCoro::Task<> confirmClearCache(QPointer<QWidget> page);

private:
    static SettingsCard *_buildSettingsCard(QWidget *content, std::function<void()> onTap = {});
    static SettingsGlyphTile *_buildIconContainer(IconName glyph);
    static SettingsToggleRow *_buildToggleSetting(const QString &title, const QString &description,
                                                  IconName glyph, ToggleSource value,
                                                  std::function<void()> onChanged);
    /// Completes when the sheet has closed; the clearing "立即清除" starts runs on after that.
    static QCoro::Task<> _showClearCacheBottomSheet(QPointer<QWidget> page);
};
