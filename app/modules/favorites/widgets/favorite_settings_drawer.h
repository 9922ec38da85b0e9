#pragma once

#include "design/icon_name.h"
#include "framework/observable.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class FavoriteWordsController;

/// The favourites page's display-settings sheet; its sheet of hide modes and its option card are
/// shared by the other display sheets (quick review, learning record).
class FavoriteSettingsDrawer {
public:
    static inline const QString noneMode = QStringLiteral("none");
    static inline const QString chineseMode = QStringLiteral("chinese");
    static inline const QString rerororMode = QStringLiteral("reroror");

    /// Opens the sheet; a tap on an option stores the mode and closes it.
    static QCoro::Task<> show(FavoriteWordsController *controller);
    /// The sheet of the three hide modes over `mode`, titled `title` (after an accent bar with
    /// `accentBar`): a tap on an option hands its mode to `choose` and closes the sheet. Completes
    /// when the sheet closes; nothing opens without a window or once `owner` is gone.
    static QCoro::Task<> showModeSheet(QString title, bool accentBar, QObject *owner,
        const fw::Observable<QString> *mode, std::function<void(QString)> choose);
    /// One selectable option card: selected (primary border, check mark) when `value` equals
    /// `currentMode`; a tap runs `onTap`. Keeps no state: rebuild it when the mode changes.
    static QWidget *_buildOption(const QString &currentMode, IconName icon, bool isDark, std::function<void()> onTap,
        const QString &subtitle, const QString &title, const QString &value);
};
