#pragma once

#include "framework/observable.h"

#include <QObject>

#include <functional>

/// Lets a widget restyle itself when the look changes, whether or not the theme or font-size
/// service exists yet: `ThemeWatch::onThemeChanged(this, [this] { update(); });`
/// Widgets that only use palette roles need nothing: the app palette changes with the theme.
class ThemeWatch {
public:
    /// Calls `fn` after every visible theme change (mode, scheme, background) while `context` lives.
    static fw::Worker onThemeChanged(QObject *context, std::function<void()> fn);
    /// Calls `fn` after the app-wide text scale changed while `context` lives.
    static fw::Worker onTextScaleChanged(QObject *context, std::function<void()> fn);

    /// Process-wide notifiers, for fw::bindView.
    static const fw::ObservableNotifier *themeNotifier();
    static const fw::ObservableNotifier *textScaleNotifier();

    // Called by the services.
    static void notifyThemeChanged();
    static void notifyTextScaleChanged();
};
