#pragma once

#include "widgets/settings/settings_toggle_row.h"

/// The vibration switch over HapticFeedbackService; empty when the service is not registered.
class HapticSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit HapticSettingsWidget(QWidget *parent = nullptr);

    SettingsToggleRow *row() const { return m_row; }

private:
    SettingsToggleRow *m_row = nullptr;
};
