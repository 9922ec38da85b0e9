/*
 * Keeps the light or dark mode, the colour scheme and the page background, restores them from the
 * preferences and applies them to the running application. Operations set the observables first,
 * then start the preference writes, then install or announce the result. Subscriptions made in
 * onInit pass mode and colour changes to DesignScheme straight away, while the Qt palette changes
 * in applyThemeMode, which reads the two prebuilt themes. Those themes must therefore be rebuilt
 * after a colour change and before applyThemeMode runs. onInit loads the state and onReady
 * installs it for the first time.
 */
#include "global/services/theme_service.h"

#include "design/design_scheme.h"
#include "design/palette.h"
#include "design/theme_carry.h"
#include "design/theme_watch.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/system_color_scheme.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <limits>
#include <optional>

namespace {

const QString tag = QStringLiteral("ThemeService");

const QString keyFollowSystem = QStringLiteral("followSystemTheme");
const QString keyDarkMode = QStringLiteral("isDarkMode");
const QString keyScheme = QStringLiteral("themeColorScheme");
const QString keyCustomPrimary = QStringLiteral("customPrimaryColor");
const QString keyCustomSecondary = QStringLiteral("customSecondaryColor");
const QString keyCustomTertiary = QStringLiteral("customTertiaryColor");
const QString keyBackgroundType = QStringLiteral("backgroundImageType");
const QString keyUseBackground = QStringLiteral("useCustomBackground");
const QString keyBackgroundPath = QStringLiteral("customBackgroundImagePath");

const QString schemeCustom = QStringLiteral("custom");
const QString schemeDefault = QStringLiteral("indigo");
// Two defaults with different uses: loadSettings replaces an unusable stored name with
// schemeDefault, while the colour getters use schemeFallback when the current name is not in the
// table.
const QString schemeFallback = QStringLiteral("purple");

const QString kindNone = QStringLiteral("none");
const QString kindAsset = QStringLiteral("asset");
const QString kindFile = QStringLiteral("file");

// Passed to getInt as its default, so a missing key and a stored -1 both read as "no colour".
constexpr qint64 unsetColor = -1;

// A stored value of another kind than expected counts as absent.
QString readString(const SpService *sp, const QString &key, const QString &fallback, bool *wrongKind = nullptr)
{
    if (!sp || !sp->isInitialized())
        return fallback;
    try {
        return sp->getString(key, fallback);
    } catch (const std::exception &e) {
        // Lets the caller tell a value of the wrong type from a missing one, since both return the
        // fallback. The flag is never cleared here, so the caller must start it at false.
        if (wrongKind)
            *wrongKind = true;
        LogUtils::printLog(tag,
            QStringLiteral("偏好 %1 类型不符, 使用默认值: %2").arg(key, QString::fromUtf8(e.what())), key,
            LogLevel::warn);
        return fallback;
    }
}

bool readBool(const SpService *sp, const QString &key, bool fallback)
{
    // Needs no check for an initialised store, because prefs() already turns an uninitialised one
    // into null.
    return sp ? sp->getBool(key, fallback) : fallback;
}

// Custom colours are kept as their unsigned 32-bit ARGB value in a 64-bit integer, so opaque
// white is not confused with the "unset" -1. Older negative (signed 32-bit) values still read.
std::optional<QRgb> readColor(const SpService *sp, const QString &key)
{
    if (!sp || !sp->isInitialized())
        return std::nullopt;
    qint64 value = unsetColor;
    try {
        value = sp->getInt(key, unsetColor);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (value == unsetColor)
        return std::nullopt;
    // The current form: opaque 0xFF336699 is stored as 4281558681, which fits the unsigned range
    // and is taken as it is.
    if (value >= 0 && value <= qint64(std::numeric_limits<quint32>::max()))
        return QRgb(value);
    // The older form: the same 0xFF336699 as a signed number is -13408615, and the casts through
    // qint32 and quint32 give back the same 32 bits.
    if (value < 0 && value >= qint64(std::numeric_limits<qint32>::min()))
        return QRgb(quint32(qint32(value)));
    // A number outside both 32-bit ranges cannot be a colour and counts as unset.
    return std::nullopt;
}

// Starts a preference write without waiting for it; a null store is skipped, so callers can pass
// the result of prefs() unchecked. V is deduced from both the setter and the value, so the two
// types must match exactly, which is why an integer has to be passed as qint64.
template <typename V>
void storeLater(SpService *sp, QCoro::Task<bool> (SpService::*write)(QString, V), const QString &key, V value)
{
    if (!sp || !sp->isInitialized())
        return;
    fw::fireAndForget((sp->*write)(key, std::move(value)), QStringLiteral("ThemeService store ") + key);
}

/// Only the chosen image is kept; earlier copies of ours would pile up.
void dropPreviousBackgroundCopy(const QString &previous, bool previousIsFile, const QString &dir, const QString &kept)
{
    // Three conditions protect files that must stay: the previous background was a file, it lies
    // directly in our folder, and it is not the one being kept. A picture used from the user's own
    // folder fails the second test and is left alone.
    if (previousIsFile && QFileInfo(previous).absolutePath() == QDir(dir).absolutePath()
        && QFileInfo(previous).absoluteFilePath() != QFileInfo(kept).absoluteFilePath())
        QFile::remove(previous);
}

} // namespace

ThemeService::ThemeService(fw::SystemColorScheme *system, QObject *parent)
    : QObject(parent), m_system(system ? system : &fw::SystemColorScheme::instance())
{
    // The observables already hold their initial values here, so currentTheme() returns a usable
    // purple theme even before onInit has loaded anything.
    m_lightTheme = lightTheme();
    m_darkTheme = darkTheme();
}

ThemeService::~ThemeService()
{
    DesignScheme::clear(this);
}

void ThemeService::pushToDesign() const
{
    // Passes `this` as the owner, the same key the destructor uses to clear the entry.
    DesignScheme::set(this, DesignScheme::Colours{ isDarkMode(), primaryColor(), secondaryColor(), tertiaryColor() });
}

ThemeService *ThemeService::to()
{
    return fw::Container::instance().tryFind<ThemeService>();
}

const QList<ThemeService::Scheme> &ThemeService::schemes()
{
    // Built once and never changed, so the pointers schemeNamed returns stay valid. The order is
    // the picker's order, and the "purple" row must remain because the fallback lookups
    // dereference it without a null check.
    static const QList<Scheme> table = {
        { QStringLiteral("indigo"), Palette::tailwindIndigo500, Palette::tailwindIndigo400,
            Palette::tailwindIndigo200 },
        { QStringLiteral("violet"), Palette::violet500, Palette::violet400, Palette::violet200 },
        { QStringLiteral("emerald"), Palette::emerald500, Palette::emerald400, Palette::emerald100 },
        { QStringLiteral("blue"), Palette::tailwindBlue500, Palette::tailwindBlue400, Palette::tailwindBlue100 },
        { QStringLiteral("rose"), Palette::rose500, Palette::rose400, Palette::rose100 },
        { QStringLiteral("amber"), Palette::tailwindAmber500, Palette::tailwindAmber400, Palette::tailwindAmber100 },
        { QStringLiteral("slate"), Palette::slate600, Palette::slate500, Palette::slate200 },
        { QStringLiteral("purple"), Palette::accent, Palette::accentLight, Palette::accentPale },
        { QStringLiteral("teal"), Palette::tailwindTeal600, Palette::tailwindTeal400, Palette::tailwindTeal100 },
        { QStringLiteral("orange"), Palette::tailwindOrange500, Palette::tailwindOrange400,
            Palette::tailwindOrange100 },
        { QStringLiteral("cyan"), Palette::tailwindCyan600, Palette::tailwindCyan400, Palette::tailwindCyan100 },
    };
    return table;
}

const ThemeService::Scheme *ThemeService::schemeNamed(const QString &name)
{
    // Matches the exact name, case included; "custom" has no row and gives null.
    for (const Scheme &scheme : schemes()) {
        if (scheme.name == name)
            return &scheme;
    }
    return nullptr;
}

bool ThemeService::isAcceptedScheme(const QString &name)
{
    // "custom" needs its own test because its colours live in customColorScheme and not in the
    // table.
    return name == schemeCustom || schemeNamed(name);
}

QStringList ThemeService::colorSchemeNames()
{
    QStringList names;
    for (const Scheme &scheme : schemes())
        names.append(scheme.name);
    return names;
}

QColor ThemeService::getColorSchemePrimary(const QString &name)
{
    // With no service registered, "custom" goes on to the table lookup, is not found there and
    // ends as purple.
    if (name == schemeCustom) {
        if (const ThemeService *theme = to())
            return theme->primaryColor();
    }
    const Scheme *scheme = schemeNamed(name);
    return QColor::fromRgba(scheme ? scheme->primary : schemeNamed(schemeFallback)->primary);
}

QList<BackgroundImageInfo> ThemeService::availableBackgroundImages()
{
    return {
        { QStringLiteral("scenery"), QStringLiteral("自然风景"),
            QStringLiteral("lib/assets/beijing/scenery_compressed.jpg") },
        { QStringLiteral("city"), QStringLiteral("城市风光"),
            QStringLiteral("lib/assets/beijing/city_compressed.jpg") },
        { QStringLiteral("architecture"), QStringLiteral("建筑景观"),
            QStringLiteral("lib/assets/beijing/architecture_compressed.jpg") },
        { QStringLiteral("art"), QStringLiteral("艺术风格"), QStringLiteral("lib/assets/beijing/art_compressed.jpg") },
    };
}

QString ThemeService::backgroundsDir()
{
    return fw::AppPaths::documentsDir() + QStringLiteral("/backgrounds");
}

// ---- colours ----

QColor ThemeService::primaryColor() const
{
    // Each getter checks just the entry it needs. With "custom" selected and that entry absent,
    // the table lookup finds nothing and purple's colour is returned.
    if (themeColorScheme() == schemeCustom && customColorScheme.size() >= 1)
        return customColorScheme().at(0);
    const Scheme *scheme = schemeNamed(themeColorScheme());
    return QColor::fromRgba((scheme ? scheme : schemeNamed(schemeFallback))->primary);
}

QColor ThemeService::secondaryColor() const
{
    if (themeColorScheme() == schemeCustom && customColorScheme.size() >= 2)
        return customColorScheme().at(1);
    const Scheme *scheme = schemeNamed(themeColorScheme());
    return QColor::fromRgba((scheme ? scheme : schemeNamed(schemeFallback))->secondary);
}

QColor ThemeService::tertiaryColor() const
{
    if (themeColorScheme() == schemeCustom && customColorScheme.size() >= 3)
        return customColorScheme().at(2);
    const Scheme *scheme = schemeNamed(themeColorScheme());
    return QColor::fromRgba((scheme ? scheme : schemeNamed(schemeFallback))->tertiary);
}

QColor ThemeService::deriveSecondary(const QColor &primary)
{
    // Keeps hue and alpha, with 70% of the saturation and 110% of the lightness: saturation 0.8
    // and lightness 0.5 become 0.56 and 0.55. The bounds matter for light colours, since 0.95
    // would become 1.045 and fromHslF gives an invalid colour for values above 1.
    float h, s, l, a;
    primary.toHsl().getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, qBound(0.0f, s * 0.7f, 1.0f), qBound(0.0f, l * 1.1f, 1.0f), a).toRgb();
}

QColor ThemeService::deriveTertiary(const QColor &primary)
{
    // A paler step than deriveSecondary: saturation 0.8 and lightness 0.5 become 0.4 and 0.6. From
    // a lightness of about 0.84 upwards the bound makes the result white.
    float h, s, l, a;
    primary.toHsl().getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, qBound(0.0f, s * 0.5f, 1.0f), qBound(0.0f, l * 1.2f, 1.0f), a).toRgb();
}

AppTheme ThemeService::lightTheme() const
{
    // The tertiary colour is not part of the built theme; it reaches the painting code through
    // pushToDesign.
    return AppTheme::build(false, primaryColor(), secondaryColor());
}

AppTheme ThemeService::darkTheme() const
{
    return AppTheme::build(true, primaryColor(), secondaryColor());
}

const AppTheme &ThemeService::currentTheme() const
{
    // Returns a reference to a slot that rebuildCurrentTheme overwrites, so a caller that keeps it
    // sees the new colours later.
    return isDarkMode() ? m_darkTheme : m_lightTheme;
}

// ---- lifecycle ----

SpService *ThemeService::prefs() const
{
    // Looked up again on each call, so a store that is registered or initialised later is picked
    // up without further wiring.
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    return sp && sp->isInitialized() ? sp : nullptr;
}

void ThemeService::onInit()
{
    // Registered now: the design floor follows this service's mode and colours from here on.
    pushToDesign();
    // Subscribed before loadSettings, so the values loaded below reach the design floor as they
    // are set.
    isDarkMode.subscribe(this, [this](const bool &) { pushToDesign(); });
    themeColorScheme.subscribe(this, [this](const QString &) { pushToDesign(); });
    customColorScheme.subscribe(this, [this](const QList<QColor> &) { pushToDesign(); });
    try {
        // A failure is logged and start-up goes on with whatever the observables hold by then; the
        // themes below are built from that state.
        loadSettings();
    } catch (const std::exception &e) {
        LogUtils::printLog(
            tag, QStringLiteral("加载主题设置失败: %1").arg(QString::fromUtf8(e.what())), {}, LogLevel::error);
    }
    m_lightTheme = lightTheme();
    m_darkTheme = darkTheme();
    if (m_system) {
        connect(m_system, &fw::SystemColorScheme::changed, this, [this](bool) {
            // Exceptions stop here because Qt does not support throwing out of a slot through
            // signal delivery.
            try {
                didChangePlatformBrightness();
            } catch (...) {
            }
        });
    }
}

void ThemeService::onReady()
{
    applyThemeMode();
}

void ThemeService::loadSettings()
{
    SpService *sp = prefs();
    followSystem.set(readBool(sp, keyFollowSystem, true));
    // While following, the stored mode is not read; the system decides, and a missing system
    // object counts as light.
    if (followSystem())
        isDarkMode.set(m_system && m_system->isDark());
    else
        isDarkMode.set(readBool(sp, keyDarkMode, false));

    bool wrongKind = false;
    const QString stored = readString(sp, keyScheme, schemeDefault, &wrongKind);
    // On a type mismatch readString returns "indigo", which is an accepted name, so wrongKind is
    // what sends that case to the branch that overwrites the bad value. A missing key also reads
    // as "indigo" but writes nothing.
    if (isAcceptedScheme(stored) && !wrongKind) {
        themeColorScheme.set(stored);
    } else {
        themeColorScheme.set(schemeDefault);
        storeLater(sp, &SpService::setString, keyScheme, schemeDefault);
    }

    loadCustomColors();
    // "custom" is usable only with its colours. If any of the three could not be read, the list is
    // empty at start-up and the scheme returns to "indigo", in memory and in the store.
    if (themeColorScheme() == schemeCustom && customColorScheme.isEmpty()) {
        themeColorScheme.set(schemeDefault);
        storeLater(sp, &SpService::setString, keyScheme, schemeDefault);
    }

    QString kind = readString(sp, keyBackgroundType, kindNone);
    // An unknown kind becomes "none". The flag and path are still loaded below, but
    // backgroundImage() paints nothing for that kind.
    if (kind != kindNone && kind != kindAsset && kind != kindFile)
        kind = kindNone;
    backgroundImageType.set(kind);
    useCustomBackground.set(readBool(sp, keyUseBackground, false));
    customBackgroundImagePath.set(readString(sp, keyBackgroundPath, {}));
}

void ThemeService::loadCustomColors()
{
    const SpService *sp = prefs();
    const auto primary = readColor(sp, keyCustomPrimary);
    const auto secondary = readColor(sp, keyCustomSecondary);
    const auto tertiary = readColor(sp, keyCustomTertiary);
    // All three or none: a partial set leaves the list untouched, so a scheme never mixes stored
    // colours with missing ones.
    if (primary && secondary && tertiary)
        customColorScheme.set(
            { QColor::fromRgba(*primary), QColor::fromRgba(*secondary), QColor::fromRgba(*tertiary) });
}

void ThemeService::storeCustomColors()
{
    SpService *sp = prefs();
    const QList<QColor> &colors = customColorScheme();
    const QString keys[] = { keyCustomPrimary, keyCustomSecondary, keyCustomTertiary };
    // The cast through quint32 writes the positive form that readColor tests first; the limit of 3
    // keeps the index inside keys.
    for (qsizetype i = 0; i < colors.size() && i < 3; ++i)
        storeLater(sp, &SpService::setInt, keys[i], qint64(quint32(colors.at(i).rgba())));
}

// ---- operations ----

void ThemeService::toggleTheme()
{
    // Choosing a mode by hand ends following; otherwise the next system change would overwrite the
    // choice.
    followSystem.set(false);
    isDarkMode.set(!isDarkMode());
    SpService *sp = prefs();
    storeLater(sp, &SpService::setBool, keyFollowSystem, false);
    storeLater(sp, &SpService::setBool, keyDarkMode, isDarkMode());
    applyThemeMode();
}

void ThemeService::setFollowSystem(bool follow)
{
    followSystem.set(follow);
    SpService *sp = prefs();
    storeLater(sp, &SpService::setBool, keyFollowSystem, follow);
    if (follow) {
        isDarkMode.set(m_system && m_system->isDark());
        applyThemeMode();
    } else {
        // The mode adopted from the system was never stored; without this a restart would
        // show the mode stored before following began, not the one the user sees now.
        storeLater(sp, &SpService::setBool, keyDarkMode, isDarkMode());
    }
}

void ThemeService::setThemeColorScheme(const QString &name)
{
    if (!isAcceptedScheme(name))
        return;
    // Watchers and the design floor see the new scheme at once; the Qt palette follows when the
    // coroutine has stored the name.
    themeColorScheme.set(name);
    fw::fireAndForget(storeSchemeThenRebuild(name), QStringLiteral("ThemeService.setThemeColorScheme"));
}

void ThemeService::setCustomColorScheme(const QList<QColor> &colors)
{
    if (colors.isEmpty() || !colors.first().isValid()) {
        LogUtils::printLog(tag, QStringLiteral("自定义配色为空, 已忽略"), {}, LogLevel::warn);
        return;
    }
    const QColor first = colors.first().toRgb();
    QList<QColor> scheme;
    // Two colours are not a complete scheme: the second is dropped and both companions are derived
    // from the first. The same happens when the second or third colour is invalid.
    const bool complete = colors.size() >= 3 && colors.at(1).isValid() && colors.at(2).isValid();
    if (complete)
        scheme = { first, colors.at(1).toRgb(), colors.at(2).toRgb() };
    else
        scheme = { first, deriveSecondary(first), deriveTertiary(first) };
    // The colours are set before the name, so code that reacts to "custom" already finds the new
    // list.
    customColorScheme.set(scheme);
    storeCustomColors();
    themeColorScheme.set(schemeCustom);
    fw::fireAndForget(storeSchemeThenRebuild(schemeCustom), QStringLiteral("ThemeService.setCustomColorScheme"));
}

// Takes the name by value because the caller's string may be gone when the coroutine resumes. With
// no store it does not suspend and rebuilds immediately.
QCoro::Task<> ThemeService::storeSchemeThenRebuild(QString name)
{
    QPointer<ThemeService> self(this);
    if (SpService *sp = prefs()) {
        QString key = keyScheme;
        co_await sp->setString(std::move(key), std::move(name));
    }
    // The service can be destroyed while the write is pending; going on would touch members of a
    // dead object.
    if (!self)
        co_return;
    // Must come before applyThemeMode, which installs the palette from the prebuilt slot.
    rebuildCurrentTheme();
    applyThemeMode();
}

void ThemeService::rebuildCurrentTheme()
{
    // Both slots follow the scheme; a slot left on the old colours would show them after the
    // next switch of mode.
    m_lightTheme = lightTheme();
    m_darkTheme = darkTheme();
}

// The shared end of all background changes. An empty path overrides the given kind, so path, flag
// and kind are cleared together.
void ThemeService::setBackground(const QString &path, const QString &kind)
{
    const bool none = path.isEmpty();
    customBackgroundImagePath.set(none ? QString() : path);
    useCustomBackground.set(!none);
    backgroundImageType.set(none ? kindNone : kind);
    // Reads the observables back, so it has to run after all three are set.
    storeBackground();
    // A real key contains separators and is never empty, so an empty one forces the next
    // backgroundImage() to decode again.
    m_backgroundCacheKey.clear();
    m_backgroundCache = {};
    // The palette does not depend on the background, so a notification is enough and
    // applyThemeMode is not needed.
    announce();
}

void ThemeService::storeBackground()
{
    SpService *sp = prefs();
    storeLater(sp, &SpService::setString, keyBackgroundType, backgroundImageType());
    storeLater(sp, &SpService::setBool, keyUseBackground, useCustomBackground());
    storeLater(sp, &SpService::setString, keyBackgroundPath, customBackgroundImagePath());
}

void ThemeService::setAssetBackgroundImage(const QString &assetPath)
{
    setBackground(assetPath, kindAsset);
}

bool ThemeService::setCustomBackgroundImage(const QString &filePath)
{
    if (filePath.isEmpty()) {
        setBackground({}, kindNone);
        return true;
    }
    QImageReader reader(filePath);
    // Goes by the file's content and not its extension, so a PNG named .jpg is still accepted.
    reader.setDecideFormatFromContent(true);
    // Decodes the picture before any state changes, so a refused file leaves the current
    // background and its copy in place.
    if (reader.read().isNull()) {
        LogUtils::printLog(
            tag, QStringLiteral("背景图片无法读取: %1 (%2)").arg(filePath, reader.errorString()), {}, LogLevel::warn);
        return false;
    }
    // keepCopy runs first because it reads the observables to find the previous copy, and
    // setBackground replaces them.
    setBackground(keepCopy(filePath), kindFile);
    return true;
}

// Returns the path to use as background: a copy in our folder, or the picked path itself when the
// folder or the copy cannot be made, so the choice still shows.
QString ThemeService::keepCopy(const QString &filePath)
{
    const QString dir = backgroundsDir();
    const QFileInfo source(filePath);
    if (source.absolutePath() == QDir(dir).absolutePath()) {
        // Already our copy (the picker writes into the folder): only the earlier one goes.
        dropPreviousBackgroundCopy(
            customBackgroundImagePath(), backgroundImageType() == kindFile, dir, source.absoluteFilePath());
        return source.absoluteFilePath();
    }
    if (!QDir().mkpath(dir)) {
        LogUtils::printLog(tag, QStringLiteral("无法创建背景目录: %1").arg(dir), {}, LogLevel::warn);
        return filePath;
    }
    // "Photo.JPG" gives "jpg" and a name without an extension gives "img"; reading goes by
    // content, so the suffix does not affect display.
    const QString suffix = source.suffix().isEmpty() ? QStringLiteral("img") : source.suffix().toLower();
    // Two pictures chosen within one millisecond must not share a name: the copy onto the earlier
    // one would fail and the background would point at the picked file itself.
    const qint64 stamp = fw::Clock::instance().nowMs();
    QString target = QStringLiteral("%1/custom_%2.%3").arg(dir).arg(stamp).arg(suffix);
    // If custom_5000.jpg exists, the next names tried are custom_5000_1.jpg, custom_5000_2.jpg and
    // so on until one is free.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = QStringLiteral("%1/custom_%2_%3.%4").arg(dir).arg(stamp).arg(n).arg(suffix);
    if (!QFile::copy(filePath, target)) {
        LogUtils::printLog(tag, QStringLiteral("复制背景图片失败: %1").arg(filePath), {}, LogLevel::warn);
        return filePath;
    }
    // Deleting waits until the copy has succeeded, so a failed copy does not cost the picture in
    // use.
    dropPreviousBackgroundCopy(customBackgroundImagePath(), backgroundImageType() == kindFile, dir, target);
    return target;
}

void ThemeService::clearCustomBackgroundImage()
{
    setBackground({}, kindNone);
}

QPixmap ThemeService::backgroundImage() const
{
    if (!useCustomBackground() || customBackgroundImagePath().isEmpty() || backgroundImageType() == kindNone)
        return {};
    const QString path = customBackgroundImagePath();
    // Asset paths are stored without the resource prefix: "lib/assets/x.jpg" is read from
    // ":/lib/assets/x.jpg", while a path that already starts with a colon is used unchanged.
    const QString source
        = backgroundImageType() == kindAsset && !path.startsWith(QLatin1Char(':')) ? QStringLiteral(":/") + path : path;
    // Modification time and size are part of the key, so a file replaced under the same path is
    // decoded again.
    const QFileInfo info(source);
    const QString key
        = QStringLiteral("%1|%2|%3").arg(source).arg(info.lastModified().toMSecsSinceEpoch()).arg(info.size());
    if (key == m_backgroundCacheKey)
        return m_backgroundCache;
    QImageReader reader(source);
    reader.setDecideFormatFromContent(true);
    // Applies the orientation stored in the picture, so photos taken with a turned camera appear
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        LogUtils::printLog(tag, QStringLiteral("背景图片无法显示, 使用默认背景: %1").arg(path), {}, LogLevel::warn);
    // A failed decode is cached too, as a null pixmap, so repeated painting neither decodes nor
    // logs again until the key changes.
    m_backgroundCacheKey = key;
    m_backgroundCache = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    return m_backgroundCache;
}

void ThemeService::didChangePlatformBrightness()
{
    if (!followSystem())
        return;
    isDarkMode.set(m_system && m_system->isDark());
    applyThemeMode();
}

void ThemeService::applyThemeMode()
{
    // Installing can only fail before the application object exists; the state stays as set.
    try {
        // With no application object, or one without widgets, the palette is skipped but the
        // change is still announced below.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setPalette(currentTheme().palette());
            ThemeWatch::repolishStyledWidgets();
            // After the repolish: a style sheet fixed the old palette into the widgets it styles.
            const bool dark = isDarkMode();
            // On the first install there is no earlier mode to carry from, and a scheme change
            // within the same mode carries nothing.
            if (m_shownDark && *m_shownDark != dark)
                ThemeCarry::carryAll(*m_shownDark);
            m_shownDark = dark;
        }
    } catch (...) {
    }
    announce();
}

void ThemeService::announce()
{
    // Listeners of this service's signal run before those of ThemeWatch; by now the new state is
    // set, so both can read it.
    Q_EMIT themeChanged();
    ThemeWatch::notifyThemeChanged();
}
