#pragma once

#include "design/icon_name.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class FavoriteWordsController;

/// The favourites page's display-settings sheet, and its option card that other display sheets
/// (quick review, learning record) share.
class FavoriteSettingsDrawer {
public:
    static inline const QString noneMode = QStringLiteral("none");
    static inline const QString chineseMode = QStringLiteral("chinese");
    static inline const QString rerororMode = QStringLiteral("reroror");

    /// Opens the sheet; a tap on an option stores the mode and closes it.
    static QCoro::Task<> show(FavoriteWordsController *controller);
    /// One selectable option card: selected (primary border, check mark) when `value` equals
    /// `currentMode`; a tap runs `onTap`. Keeps no state: rebuild it when the mode changes.
    static QWidget *_buildOption(const QString &currentMode, IconName icon, bool isDark, std::function<void()> onTap,
        const QString &subtitle, const QString &title, const QString &value);
};
