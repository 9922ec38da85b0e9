#pragma once

#include "widgets/effects/snow_rain_widget.h"

class QWidget;

/// Starts the snowfall over the window for `SnowRainWidget::durationMs`. A start while it is
/// on screen does nothing (the first start's removal time holds).
class SnowRainUtils {
public:
    /// `context`: any widget of the window to cover; null means the main window.
    static void showSnowRain(QWidget *context = nullptr);
    /// The view on screen, or null.
    static SnowRainWidget *current();
};
