#pragma once

#include <QColor>

#include <optional>

/// The mode and scheme colours in use. The theme service pushes them while it is registered;
/// without a scheme the light mode and DesignTokens' fallback colours apply. `owner` is the
/// pusher: a replaced service's withdrawal does not undo its successor's scheme.
class DesignScheme {
public:
    struct Colours {
        bool isDark = false;
        QColor primary;
        QColor secondary;
        QColor tertiary;
    };

    static void set(const void *owner, const Colours &colours);
    static void clear(const void *owner);
    static const std::optional<Colours> &current();

    /// The text scale in use: the font size service pushes it while it is registered (`owner` as
    /// above); 1 without one.
    static void setFontScale(const void *owner, qreal scale);
    static void clearFontScale(const void *owner);
    static qreal fontScale();
};
