#pragma once

#include "widgets/effects/heart_rain_widget.h"

class QWidget;

/// Starts the falling hearts over the window for `HeartRainWidget::durationMs`. A start while it is
/// on screen does nothing (the first start's removal time holds).
class HeartRainUtils {
public:
    /// `context`: any widget of the window to cover; null means the main window.
    static void showHeartRain(QWidget *context = nullptr);
    /// The view on screen, or null.
    static HeartRainWidget *current();
};
