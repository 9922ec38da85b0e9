/*
 * Keeps the speech settings in the preferences and the engine choice in a shared observable state,
 * and writes a JSON backup of both. `loadSettings` runs first: it logs the old backup, migrates
 * old stores once, then fills the engine state. Later engine changes pass through `storeEngine`,
 * which starts a preference write and schedules the backup. Rate, volume, language and the like
 * have no copy in memory: each getter reads the store anew and falls back to a default. With no
 * store registered, reads give defaults and writes do nothing.
 */
#include "global/services/tts/tts_settings_manager.h"

#include "base/json.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "utils/date_time_utils.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

const QString kTtsSettingsManagerTag = QStringLiteral("TtsSettingsManager");

void ttsSettingsManagerLog(const QString &message)
{
    LogUtils::printLog(kTtsSettingsManagerTag, message);
}

// Readers that never throw: an absent key, a closed store or a value of another kind give the
// default, so one bad row cannot break speech.
QString ttsSettingsManagerReadString(const SpService *sp, const QString &key, const QString &fallback = {})
{
    // The store is looked up anew for each read and may not be registered, so null is an ordinary
    // input here.
    if (!sp)
        return fallback;
    try {
        return sp->getString(key, fallback);
    } catch (...) {
        return fallback;
    }
}

// Accepts a number stored under either kind. An integer 1 makes `getDouble` throw, the second read
// gives 1 and the result is 1.0; a value that is neither, such as text, ends in `fallback`.
double readDouble(const SpService *sp, const QString &key, double fallback)
{
    if (!sp)
        return fallback;
    double value = fallback;
    try {
        value = sp->getDouble(key, fallback);
    } catch (...) {
        try {
            value = double(sp->getInt(key, 0));
        } catch (...) {
            value = fallback;
        }
    }
    // NaN and infinity are replaced too, so callers can count on a finite number.
    return std::isfinite(value) ? value : fallback;
}

qint64 readInt(const SpService *sp, const QString &key, qint64 fallback)
{
    if (!sp)
        return fallback;
    try {
        return sp->getInt(key, fallback);
    } catch (...) {
        return fallback;
    }
}

bool ttsSettingsManagerReadBool(const SpService *sp, const QString &key, bool fallback)
{
    return sp ? sp->getBool(key, fallback) : fallback;
}

// Starts a write nobody waits for. The key only labels the task; the outcome does not reach the
// caller, so use this where a failed write may go unnoticed.
void ttsSettingsManagerStoreLater(QCoro::Task<bool> write, const QString &key)
{
    fw::fireAndForget(std::move(write), QStringLiteral("TtsSettingsManager.store ") + key);
}

// A finished "not written" task, so that a setter can await one task type whether or not there is
// a store.
QCoro::Task<bool> noStore()
{
    co_return false;
}

} // namespace

TtsSettingsManager::TtsSettingsManager(TtsEngineState *engineState, QObject *parent)
    : QObject(parent), m_engineState(engineState)
{
}

TtsSettingsManager::~TtsSettingsManager() = default;

TtsSettingsManager &TtsSettingsManager::to()
{
    return fw::Container::instance().find<TtsSettingsManager>();
}

QStringList TtsSettingsManager::legacyKeys()
{
    return {QStringLiteral("hybrid_tts_words_voice"), QStringLiteral("hybrid_tts_words_rate"),
            QStringLiteral("hybrid_tts_words_volume"), QStringLiteral("hybrid_tts_words_pitch")};
}

// The order within each list matters: `voice` takes the first name as the default of the language.
QMap<QString, QStringList> TtsSettingsManager::getAvailableEdgeTtsVoices()
{
    return {{QStringLiteral("ru"), {QStringLiteral("ru-RU-SvetlanaNeural"), QStringLiteral("ru-RU-DmitryNeural")}},
            {QStringLiteral("zh"), {QStringLiteral("zh-CN-XiaoxiaoNeural"), QStringLiteral("zh-CN-YunxiNeural")}}};
}

// Both languages share one list, so a language outside these two gives an empty list when looked
// up.
QMap<QString, QStringList> TtsSettingsManager::getAvailableQwenTtsVoices()
{
    const QStringList voices = {
        QStringLiteral("Cherry"), QStringLiteral("Ethan"),  QStringLiteral("Nofish"), QStringLiteral("Jennifer"),
        QStringLiteral("Ryan"),   QStringLiteral("Katerina"), QStringLiteral("Elias"), QStringLiteral("Jada"),
        QStringLiteral("Dylan"),  QStringLiteral("Sunny"),  QStringLiteral("Li"),     QStringLiteral("Marcus"),
        QStringLiteral("Roy"),    QStringLiteral("Peter"),  QStringLiteral("Rocky"),  QStringLiteral("Kiki"),
        QStringLiteral("Eric")};
    return {{QStringLiteral("ru"), voices}, {QStringLiteral("zh"), voices}};
}

QString TtsSettingsManager::backupFilePath()
{
    return fw::AppPaths::documentsDir() + QLatin1Char('/') + backupFileName;
}

SpService *TtsSettingsManager::prefs() const
{
    return fw::Container::instance().tryFind<SpService>();
}

// Picks the state in three steps: the one handed to the constructor, else the registered one, else
// a private one made on first need. The choice is repeated on each call, so do not keep the
// reference across a wait.
TtsEngineState &TtsSettingsManager::engineState() const
{
    if (m_engineState)
        return *m_engineState;
    if (auto *registered = fw::Container::instance().tryFind<TtsEngineState>())
        return *registered;
    // The private state is created lazily from a const method, so that const getters such as
    // `currentEngine` work even when nothing is registered.
    auto *self = const_cast<TtsSettingsManager *>(this);
    if (!self->m_ownState)
        self->m_ownState = std::make_unique<TtsEngineState>();
    return *self->m_ownState;
}

TtsEngineType TtsSettingsManager::currentEngine() const
{
    return engineState().currentEngine.value();
}

QCoro::Task<> TtsSettingsManager::loadSettings()
{
    // Must come before anything that calls `storeEngine`, since that replaces the file; here the
    // log still shows the backup of the earlier run.
    logBackupFile();
    // The migration below can suspend, and the manager may be destroyed meanwhile. The guard is
    // tested before any member is touched again.
    QPointer<TtsSettingsManager> self(this);
    try {
        const QString stored = ttsSettingsManagerReadString(prefs(), engineTypeKey);
        ttsSettingsManagerLog(
            QStringLiteral("从 SharedPreferences 读取引擎类型: key=%1, value=\"%2\"").arg(engineTypeKey, stored));

        // A store without the version key reads as 0 and is migrated; afterwards the key holds 1
        // and this step is skipped.
        if (readInt(prefs(), migrationVersionKey, 0) < 1) {
            co_await _migrateLegacyTtsSettings(stored);
            if (!self)
                co_return;
        }

        TtsEngineState &state = engineState();
        if (!stored.isEmpty()) {
            if (const auto known = ttsEngineTypeFromName(stored)) {
                state.currentEngine.set(*known);
            } else {
                // Reached for a name that is no current engine, for example "wordsTtsApi" from an
                // old store. The default is written back at once, so the next load finds a known
                // name.
                state.currentEngine.set(_defaultEngineType);
                storeEngine(_defaultEngineType);
            }
            ttsSettingsManagerLog(QStringLiteral("加载保存的引擎设置: %1 -> %2")
                                      .arg(stored, ttsEngineTypeText(state.currentEngine.value())));
        } else {
            state.currentEngine.set(_defaultEngineType);
            state.isSystemTtsAvailable.set(false);
            ttsSettingsManagerLog(QStringLiteral("首次使用，默认设置为: ") + ttsEngineTypeText(_defaultEngineType));
            storeEngine(_defaultEngineType);
        }

        // Has to precede the `system` check below, which forces the flag to true; read later, the
        // stored value would overwrite that.
        state.preferEdge.set(ttsSettingsManagerReadBool(prefs(), preferEdgeKey, false));

        // Covers both branches above, a stored "system" as well as a default of that value. Past
        // this point the loaded engine is never `system`, and "edgeTts" is what the store gets.
        if (state.currentEngine.value() == TtsEngineType::system) {
            state.currentEngine.set(TtsEngineType::edgeTts);
            state.preferEdge.set(true);
            storeEngine(TtsEngineType::edgeTts);
            ttsSettingsManagerLog(QStringLiteral("系统TTS不可用，已切换到Edge TTS"));
        }
        ttsSettingsManagerLog(QStringLiteral("最终加载的TTS引擎: ") + ttsEngineTypeText(state.currentEngine.value()));
    } catch (...) {
        ttsSettingsManagerLog(QStringLiteral("加载设置失败: ") + fw::describeException(std::current_exception()));
    }
}

// Removes the legacy keys only when the stored engine is an old one, but sets the version in
// either case. It does not change the engine itself: the caller still holds the old name and
// replaces it with the default.
QCoro::Task<> TtsSettingsManager::_migrateLegacyTtsSettings(QString storedName)
{
    QPointer<TtsSettingsManager> self(this);
    if (storedName.contains(QStringLiteral("youdao"), Qt::CaseInsensitive) || storedName == QStringLiteral("wordsTtsApi")) {
        ttsSettingsManagerLog(
            QStringLiteral("检测到老版本TTS引擎设置(\"%1\")，将自动迁移到当前可用引擎并清理遗留key").arg(storedName));
        for (const QString &key : legacyKeys()) {
            // Fetched again in each round, because the store may have gone away during the
            // previous wait.
            SpService *sp = prefs();
            if (!sp)
                break;
            const bool removed = co_await sp->remove(key);
            Q_UNUSED(removed);
            if (!self)
                co_return;
        }
    }
    // Written last, so a migration cut short before this point runs again at the next load.
    if (SpService *sp = prefs()) {
        const bool written = co_await sp->setInt(migrationVersionKey, 1);
        Q_UNUSED(written);
    }
}

// The preference write starts on every call; only the backup is merged. Three engine changes
// before the first frame give three preference writes and one backup.
void TtsSettingsManager::storeEngine(TtsEngineType type)
{
    const QString name = ttsEngineTypeName(type);
    ttsSettingsManagerLog(QStringLiteral("保存引擎类型到本地: key=%1, value=%2").arg(engineTypeKey, name));
    if (SpService *sp = prefs())
        ttsSettingsManagerStoreLater(sp->setString(engineTypeKey, name), engineTypeKey);
    // The backup is replaced through a disk flush: a first start would wait for it before its
    // first frame. Saves asked for before the frame become one, with the settings as they are then.
    if (m_backupWaitsForFrame)
        return;
    // Set before the callback is registered, so that the callback's reset comes last. Once the
    // frame has been shown this stays false and each save schedules its own backup.
    m_backupWaitsForFrame = fw::FirstFrame::pending();
    fw::FirstFrame::after(this, [this] {
        m_backupWaitsForFrame = false;
        _saveSettingsToFile();
    });
}

void TtsSettingsManager::setEngineType(TtsEngineType type)
{
    engineState().currentEngine.set(type);
    storeEngine(type);
    ttsSettingsManagerLog(QStringLiteral("切换TTS引擎: %1，已保存到本地").arg(ttsEngineTypeText(type)));
}

void TtsSettingsManager::saveEngineType()
{
    storeEngine(currentEngine());
}

QString TtsSettingsManager::language() const
{
    const QString value = ttsSettingsManagerReadString(prefs(), languageKey);
    return value.isEmpty() ? QStringLiteral("ru") : value;
}

// After the wait only the local result is used, so the manager may be destroyed meanwhile without
// a guard.
QCoro::Task<bool> TtsSettingsManager::setLanguage(QString language)
{
    SpService *sp = prefs();
    QCoro::Task<bool> write = sp ? sp->setString(languageKey, language) : noStore();
    const bool ok = co_await std::move(write);
    co_return ok;
}

// A stored name wins whatever the language. Otherwise the default follows engine and language:
// with an engine other than `qwenTts`, "zh" gives "zh-CN-XiaoxiaoNeural" and an unlisted language
// gives an empty string.
QString TtsSettingsManager::voice() const
{
    const QString lang = language();
    if (currentEngine() == TtsEngineType::qwenTts) {
        const QString stored = ttsSettingsManagerReadString(prefs(), qwenVoiceKey);
        if (!stored.isEmpty())
            return stored;
        const QStringList voices = getAvailableQwenTtsVoices().value(lang);
        if (voices.isEmpty() || voices.contains(defaultQwenVoice))
            return defaultQwenVoice;
        return voices.first();
    }
    const QString stored = ttsSettingsManagerReadString(prefs(), voiceKey);
    if (!stored.isEmpty())
        return stored;
    const QStringList voices = getAvailableEdgeTtsVoices().value(lang);
    return voices.isEmpty() ? QString() : voices.first();
}

void TtsSettingsManager::setVoice(const QString &voice)
{
    // The cloud engine has its own key and all other engines share one, so the engine must be
    // switched before its voice is set.
    const QString key = currentEngine() == TtsEngineType::qwenTts ? qwenVoiceKey : voiceKey;
    if (SpService *sp = prefs())
        ttsSettingsManagerStoreLater(sp->setString(key, voice), key);
}

double TtsSettingsManager::rate() const
{
    return readDouble(prefs(), rateKey, 0.0);
}

double TtsSettingsManager::volume() const
{
    return readDouble(prefs(), volumeKey, 1.0);
}

double TtsSettingsManager::pitch() const
{
    return readDouble(prefs(), pitchKey, 1.0);
}

double TtsSettingsManager::playbackSpeed() const
{
    return readDouble(prefs(), playbackSpeedKey, 1.0);
}

bool TtsSettingsManager::autoPlay() const
{
    return ttsSettingsManagerReadBool(prefs(), autoPlayKey, true);
}

namespace {
// The key is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<bool> writeDouble(SpService *sp, QString key, double value)
{
    if (!sp)
        co_return false;
    const bool ok = co_await sp->setDouble(key, value);
    co_return ok;
}
} // namespace

QCoro::Task<bool> TtsSettingsManager::setRate(double rate)
{
    return writeDouble(prefs(), rateKey, rate);
}

QCoro::Task<bool> TtsSettingsManager::setVolume(double volume)
{
    return writeDouble(prefs(), volumeKey, volume);
}

QCoro::Task<bool> TtsSettingsManager::setPitch(double pitch)
{
    return writeDouble(prefs(), pitchKey, pitch);
}

QCoro::Task<bool> TtsSettingsManager::setPlaybackSpeed(double speed)
{
    return writeDouble(prefs(), playbackSpeedKey, speed);
}

QCoro::Task<bool> TtsSettingsManager::setAutoPlay(bool autoPlay)
{
    SpService *sp = prefs();
    QCoro::Task<bool> write = sp ? sp->setBool(autoPlayKey, autoPlay) : noStore();
    const bool ok = co_await std::move(write);
    co_return ok;
}

// Resets these four numbers only; engine, language, voice and auto-play stay as they are.
void TtsSettingsManager::resetToDefaultSettings()
{
    try {
        if (SpService *sp = prefs()) {
            ttsSettingsManagerStoreLater(sp->setDouble(rateKey, 0.0), rateKey);
            ttsSettingsManagerStoreLater(sp->setDouble(volumeKey, 1.0), volumeKey);
            ttsSettingsManagerStoreLater(sp->setDouble(pitchKey, 1.0), pitchKey);
            ttsSettingsManagerStoreLater(sp->setDouble(playbackSpeedKey, 1.0), playbackSpeedKey);
        }
        // The writes above may still be under way, so the running service gets the same numbers
        // directly instead of reading them back. This happens even without a store.
        if (m_hybridApplier) {
            m_hybridApplier(0.0, 1.0, 1.0, 1.0);
            ttsSettingsManagerLog(QStringLiteral("TTS设置已应用到HybridTtsService"));
        }
        ttsSettingsManagerLog(QStringLiteral("TTS设置已重置为默认值"));
    } catch (...) {
        ttsSettingsManagerLog(QStringLiteral("重置TTS设置失败: ") + fw::describeException(std::current_exception()));
    }
}

// Collects the values through the getters when it runs, so a delayed save records the settings of
// that moment. Errors are logged and go no further, as a backup must not disturb speech.
void TtsSettingsManager::_saveSettingsToFile()
{
    const QString path = backupFilePath();
    try {
        Json backup = Json::object();
        backup["timestamp"] = toStdString(DateTimeUtils::formatYmdHms(fw::Clock::instance().now()));
        backup["engineType"] = toStdString(ttsEngineTypeName(currentEngine()));
        backup["language"] = toStdString(language());
        backup["voice"] = toStdString(voice());
        backup["rate"] = rate();
        backup["volume"] = volume();
        backup["pitch"] = pitch();
        backup["playbackSpeed"] = playbackSpeed();
        backup["autoPlay"] = autoPlay();
        backup["platform"] = "windows";
        const std::string text = backup.dump(2);

        // Replaced in one step: a crash mid-write keeps the previous backup.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        file.write(text.data(), qint64(text.size()));
        // Also reports an error of the preceding `write`, which is why that result is not tested.
        // Without a successful commit the old file stays.
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        ttsSettingsManagerLog(QStringLiteral("设置已备份到文件: ") + path);
    } catch (...) {
        ttsSettingsManagerLog(QStringLiteral("保存设置文件失败: ") + fw::describeException(std::current_exception()));
    }
}

// For the log only: nothing read here is applied to the settings. Unreadable or malformed files
// end in a log line, so loading goes on.
void TtsSettingsManager::logBackupFile()
{
    const QString path = backupFilePath();
    try {
        if (!QFileInfo::exists(path)) {
            ttsSettingsManagerLog(QStringLiteral("设置备份文件不存在"));
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const Json backup = Json::parse(file.readAll().toStdString());
        // Gives any field as text: a missing one as "null", a string without quotes, any other
        // value in its JSON form, such as true.
        const auto text = [&backup](const char *key) -> QString {
            if (!backup.is_object() || !backup.contains(key))
                return QStringLiteral("null");
            const Json &value = backup.at(key);
            return value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump());
        };
        if (!backup.is_object())
            throw std::runtime_error("backup is not a JSON object");
        ttsSettingsManagerLog(
            QStringLiteral("从文件读取设置备份:\n  保存时间: %1\n  引擎类型: %2\n  语言: %3\n  语音: %4\n  平台: %5")
                .arg(text("timestamp"), text("engineType"), text("language"), text("voice"), text("platform")));
    } catch (...) {
        ttsSettingsManagerLog(QStringLiteral("读取设置文件失败: ") + fw::describeException(std::current_exception()));
    }
}
