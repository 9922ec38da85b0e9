#pragma once

#include <QWidget>

class SettingsToggleRow;

/// The "显示" section: dark mode, following the system, the colour schemes (with the custom
/// scheme's sheet) and the page background. Everything lives in ThemeService; the section shows
/// its state and is rebuilt by the screen when the look changes.
class ThemeSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSettingsWidget(QWidget *parent = nullptr);

    /// Display name of a colour scheme ("purple" → "紫色"); a name without one is shown as is.
    static QString schemeDisplayName(const QString &name);

    SettingsToggleRow *darkModeRow() const { return m_darkRow; }
    SettingsToggleRow *followSystemRow() const { return m_followRow; }

private:
    QWidget *buildSchemeTile();
    QWidget *buildBackgroundTile();

    SettingsToggleRow *m_darkRow = nullptr;
    SettingsToggleRow *m_followRow = nullptr;
};
