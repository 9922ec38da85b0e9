#pragma once

#include "framework/observable.h"

#include <QColor>
#include <QObject>
#include <QPalette>

#include <functional>

class QWidget;

/// Lets a widget restyle itself when the look changes, whether or not the theme or font-size
/// service exists yet: `ThemeWatch::onThemeChanged(this, [this] { update(); });`
/// Widgets that only use palette roles need nothing: the app palette changes with the theme.
class ThemeWatch {
public:
    /// Calls `fn` after every visible theme change (mode, scheme, background) while `context` lives.
    static fw::Worker onThemeChanged(QObject *context, std::function<void()> fn);
    /// Runs `apply` now and after every theme change while `context` lives. A colour a widget lays
    /// into its own palette or style sheet wins over the app palette, so it must be laid again.
    static void styled(QObject *context, std::function<void()> apply);
    /// A token colour for a brightness (`DesignTokens::mainText` and its kin).
    using TokenColour = std::function<QColor(bool dark)>;
    /// The text token (main or secondary text) that `colour` is in the current theme, so a label
    /// built with it follows a switch; any other colour stays as it is.
    static TokenColour textColourOf(const QColor &colour);
    /// `role` of `widget`'s own palette set to `colour` now and after every theme change; a later
    /// call for the same role replaces it.
    static void followColour(QWidget *widget, QPalette::ColorRole role, TokenColour colour);
    /// `widget`'s style sheet built by `sheet` for the brightness now and after every theme change;
    /// a later call replaces it. A sheet other code writes over it ends the following: the
    /// theme carry then moves that sheet's colours, as it does for any sheet.
    static void followStyleSheet(QWidget *widget, std::function<QString(bool dark)> sheet);
    /// Whether a `followStyleSheet` watch still writes `widget`'s sheet; one whose sheet was written
    /// over since ends here.
    static bool followsStyleSheet(QWidget *widget);
    /// Calls `fn` after the app-wide text scale changed while `context` lives.
    static fw::Worker onTextScaleChanged(QObject *context, std::function<void()> fn);

    /// Process-wide notifiers, for fw::bindView.
    static const fw::ObservableNotifier *themeNotifier();
    static const fw::ObservableNotifier *textScaleNotifier();

    // Called by the services.
    /// Styles every widget with a style sheet again. A style sheet fixes the palette of the
    /// widgets it styles when they are polished, so they would keep the old app palette.
    static void repolishStyledWidgets();
    static void notifyThemeChanged();
    static void notifyTextScaleChanged();
};
