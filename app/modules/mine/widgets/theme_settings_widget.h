#pragma once

#include <QWidget>

#include <QCoroTask>

/// The "显示" section: the dark-mode, follow-system, colour-scheme and background tiles, in this
/// order. Everything lives in ThemeService; each tile redraws itself when the service's values it
/// shows change. Only the follow-system switch keeps a value of its own, read once.
class ThemeSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSettingsWidget(QWidget *parent = nullptr);

    /// Display name of a colour scheme ("purple" → "紫色"); a name without one is shown as is.
    static QString schemeDisplayName(const QString &name);
    /// The tiles, top to bottom (named "ThemeSwitchTile", "SystemThemeToggleTile",
    /// "ThemeColorSchemeTile", "BackgroundImageTile").
    QList<QWidget *> tiles() const { return m_tiles; }

    /// One picture through the picker, fitted to 1920 × 1080 as JPEG 85, copied into the documents
    /// folder "backgrounds" as "custom_background_<ms>.jpg" and made the background. Cancelling
    /// does nothing; a failure says "选择图片失败: " and the error, and keeps the background.
    static QCoro::Task<> _pickBackgroundImage();
    static void _clearBackgroundImage();

private:
    QList<QWidget *> m_tiles;
};
