#pragma once

#include "widgets/unified_app_bar.h"

/// The three ways pages build their app bar. The caller owns the bar (put it in a layout).
class AppBarFactory {
public:
    /// The standard look with a back box (or `leading`), `actions` at the right, `bottom` below.
    static UnifiedAppBar *standard(const QString &title, QList<QWidget *> actions = {}, QWidget *bottom = nullptr,
                                   QWidget *leading = nullptr, std::function<void()> onLeadingPressed = {});
    /// The simple look with a back button and no actions.
    static UnifiedAppBar *simple(const QString &title);
    /// The home look titled "Zorvik": logo, title and the signed-in user's avatar.
    static UnifiedAppBar *home(std::function<void()> onLogoTap, std::function<void()> onAvatarTap);
};
