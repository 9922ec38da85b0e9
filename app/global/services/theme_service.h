#pragma once

#include "design/app_theme.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace fw {
class SystemColorScheme;
}
class SpService;

/// One built-in page background image.
struct BackgroundImageInfo {
    QString id;
    QString title; ///< shown under the picker's thumbnail
    QString assetPath; ///< what is stored as the background path
};

/// The one holder of the application's look: light or dark mode (chosen, or following the
/// system), the colour scheme (eleven named ones or a custom one) and the page background image.
/// It builds the light and dark themes and installs the one in use app-wide (palette and font
/// families), so every open page restyles at once, then emits `themeChanged`.
///
/// The observables are for reading and watching; change them through the operations, which
/// store the preferences ("followSystemTheme", "isDarkMode", "themeColorScheme", the custom
/// colours and the three background keys) in the background.
class ThemeService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// `system` (not owned) reports the system's light/dark; null uses fw::SystemColorScheme::instance().
    explicit ThemeService(fw::SystemColorScheme *system = nullptr, QObject *parent = nullptr);
    ~ThemeService() override;

    /// The registered service, or null.
    static ThemeService *to();

    /// The eleven named schemes in picker order ("custom" is not among them).
    static QStringList colorSchemeNames();
    /// "custom": the registered service's primary colour; a table name: its primary; else purple's.
    static QColor getColorSchemePrimary(const QString &name);
    static QList<BackgroundImageInfo> availableBackgroundImages();
    /// Where chosen background files are kept: "backgrounds" in the documents folder.
    static QString backgroundsDir();

    fw::Observable<bool> isDarkMode{ false };
    fw::Observable<bool> followSystem{ true };
    fw::Observable<QString> themeColorScheme{ QStringLiteral("purple") };
    /// Primary, secondary, tertiary; empty when no custom scheme is set.
    fw::ObservableList<QColor> customColorScheme;
    /// Empty when no background is set.
    fw::Observable<QString> customBackgroundImagePath;
    fw::Observable<bool> useCustomBackground{ false };
    /// "none", "asset" or "file".
    fw::Observable<QString> backgroundImageType{ QStringLiteral("none") };

    QColor primaryColor() const;
    QColor secondaryColor() const;
    QColor tertiaryColor() const;

    /// Newly built themes of the current colours.
    AppTheme lightTheme() const;
    AppTheme darkTheme() const;
    /// The installed theme of the current brightness.
    const AppTheme &currentTheme() const;

    /// The background image to paint, or a null pixmap when there is none or it cannot be
    /// decoded (the page then shows its plain background).
    QPixmap backgroundImage() const;

    void toggleTheme();
    void setFollowSystem(bool follow);
    /// Ignored unless `name` is "custom" or a table name; the theme is rebuilt once stored.
    void setThemeColorScheme(const QString &name);
    /// One colour: the second and third are derived. Three or more: the first three are taken.
    /// An empty list is ignored.
    void setCustomColorScheme(const QList<QColor> &colors);
    /// An empty path clears the background.
    void setAssetBackgroundImage(const QString &assetPath);
    /// Copies an image the user chose into `backgroundsDir()` and uses the copy. A file that is
    /// not a readable image is refused (false) and the background stays as it was.
    bool setCustomBackgroundImage(const QString &filePath);
    void clearCustomBackgroundImage();
    /// The system switched between light and dark.
    void didChangePlatformBrightness();

    /// Secondary and tertiary colours derived from a custom primary (HSL).
    static QColor deriveSecondary(const QColor &primary);
    static QColor deriveTertiary(const QColor &primary);

    void onInit() override;
    void onReady() override;

Q_SIGNALS:
    /// After any visible change: mode, scheme colours, background.
    void themeChanged();

private:
    /// Hands the mode and scheme colours to the design floor, which paints with them.
    void pushToDesign() const;
    struct Scheme {
        QString name;
        QRgb primary;
        QRgb secondary;
        QRgb tertiary;
    };
    static const QList<Scheme> &schemes();
    static const Scheme *schemeNamed(const QString &name);
    static bool isAcceptedScheme(const QString &name);

    SpService *prefs() const;
    void loadSettings();
    void loadCustomColors();
    void storeCustomColors();
    void storeBackground();
    void setBackground(const QString &path, const QString &kind);
    QString keepCopy(const QString &filePath);
    void applyThemeMode();
    void rebuildCurrentTheme();
    QCoro::Task<> storeSchemeThenRebuild(QString name);
    void announce();

    QPointer<fw::SystemColorScheme> m_system;
    /// The mode the widgets show, to carry their colours from on a switch.
    std::optional<bool> m_shownDark;
    AppTheme m_lightTheme;
    AppTheme m_darkTheme;
    mutable QString m_backgroundCacheKey;
    mutable QPixmap m_backgroundCache;
};
