#pragma once

#include "widgets/effects/fireworks_widget.h"

class QWidget;

/// Starts the fireworks over the window for `FireworksWidget::durationMs`. A start while it is
/// on screen does nothing (the first start's removal time holds).
class FireworksUtils {
public:
    /// `context`: any widget of the window to cover; null means the main window.
    static void showFireworks(QWidget *context = nullptr);
    /// The view on screen, or null.
    static FireworksWidget *current();
};
