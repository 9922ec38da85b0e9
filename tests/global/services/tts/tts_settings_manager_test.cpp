/*
 * Checks how speech settings travel between three places: the preference store, the observable
 * engine state and a JSON backup file. Tests put values into the store, let the manager load or
 * change them, and then compare all three. The manager receives only the state directly, so the
 * store has to be in the container before it is used. Several setters return before their writes
 * are finished, which is why the event loop is turned before stored values are read back.
 */
#include "base/json.h"
#include "framework/app_paths.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "global/services/tts/tts_request_priority.h"
#include "global/services/tts/tts_settings_manager.h"
#include "global/services/tts/tts_state.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// `state` is declared before `manager`, which holds a pointer to it, so the state is destroyed
// last.
class TtsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        // The home is renewed before the store is initialised, so preferences of an earlier test
        // are not picked up.
        testenv::freshZorvikHome();
        auto sp = std::make_unique<SpService>();
        runTask(sp->init());
        fw::Container::instance().put<SpService>(std::move(sp));
        manager = std::make_unique<TtsSettingsManager>(&state);
    }

    // The order matters: the manager goes first so that it asks for nothing new, then pending
    // writes get time to finish, and only then is the store they write to removed.
    void TearDown() override
    {
        manager.reset();
        testsupport::spinEvents(10);
        fw::Container::instance().remove<SpService>({}, true);
    }

    SpService &prefs() { return fw::Container::instance().find<SpService>(); }

    /// Runs loadSettings and lets the writes it did not await reach the store.
    void load()
    {
        runTask(manager->loadSettings());
        testsupport::spinEvents(10);
    }

    // A missing file gives a null Json, which is_object() tells apart from real content. A
    // malformed file makes parse() throw, which fails the test.
    Json backup() const
    {
        QFile file(TtsSettingsManager::backupFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return Json();
        return Json::parse(file.readAll().toStdString());
    }

    TtsEngineState state;
    std::unique_ptr<TtsSettingsManager> manager;
};

TEST_F(TtsSettingsTest, LoadPicksTheEngineMigratesAndStoresIt)
{
    struct Case {
        const char *name;
        std::function<void(SpService &)> stored;
        TtsEngineType engine;
        bool preferEdge;
        /// Whether the retired engine's preferences are still there afterwards.
        bool legacyKept;
    };
    // Stores an engine name, a migration version and a value under each legacy key, so that a case
    // can show whether loading removes them.
    const auto withLegacy = [](SpService &sp, const QString &engine, qint64 version) {
        runTask(sp.setString(TtsSettingsManager::engineTypeKey, engine));
        runTask(sp.setInt(TtsSettingsManager::migrationVersionKey, version));
        for (const QString &key : TtsSettingsManager::legacyKeys())
            runTask(sp.setString(key, QStringLiteral("old")));
    };
    // Version 0 means the migration is still due: it removes the legacy keys. At version 1 it
    // counts as done and the keys stay, though the retired name still falls back to edgeTtsV2.
    // "system" becomes edgeTts with the edge preference switched on. A number is not taken as an
    // index into the engines but treated like no value.
    const Case cases[] = {
        {"first start", [](SpService &) {}, TtsEngineType::edgeTtsV2, false, false},
        {"system", [](SpService &sp) { runTask(sp.setString(TtsSettingsManager::engineTypeKey, "system")); },
         TtsEngineType::edgeTts, true, false},
        {"qwenTts", [](SpService &sp) { runTask(sp.setString(TtsSettingsManager::engineTypeKey, "qwenTts")); },
         TtsEngineType::qwenTts, false, false},
        {"sherpaOnnx preferring edge",
         [](SpService &sp) {
             runTask(sp.setString(TtsSettingsManager::engineTypeKey, "sherpaOnnx"));
             runTask(sp.setBool(TtsSettingsManager::preferEdgeKey, true));
         },
         TtsEngineType::sherpaOnnx, true, false},
        {"wordsTtsApi, version 0", [&](SpService &sp) { withLegacy(sp, "wordsTtsApi", 0); }, TtsEngineType::edgeTtsV2,
         false, false},
        {"YoudaoTts, version 0", [&](SpService &sp) { withLegacy(sp, "YoudaoTts", 0); }, TtsEngineType::edgeTtsV2,
         false, false},
        {"retired name, version 1", [&](SpService &sp) { withLegacy(sp, "wordsTtsApi", 1); }, TtsEngineType::edgeTtsV2,
         false, true},
        {"engine stored as a number",
         [](SpService &sp) { runTask(sp.setInt(TtsSettingsManager::engineTypeKey, 3)); }, TtsEngineType::edgeTtsV2,
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Store, backup and state are all reset, since the cases share one manager and would
        // otherwise inherit from each other.
        runTask(prefs().clear());
        QFile::remove(TtsSettingsManager::backupFilePath());
        // No case expects `system`, so a load that left the engine untouched would fail in each of
        // them.
        state.currentEngine.set(TtsEngineType::system);
        state.preferEdge.set(false);
        c.stored(prefs());

        load();
        EXPECT_EQ(state.currentEngine.value(), c.engine);
        EXPECT_EQ(state.preferEdge.value(), c.preferEdge);
        EXPECT_FALSE(state.isSystemTtsAvailable.value());
        // The resolved engine is written back by name, so a retired name or a number does not
        // remain in the store.
        EXPECT_EQ(prefs().getString(TtsSettingsManager::engineTypeKey), ttsEngineTypeName(c.engine));
        EXPECT_EQ(prefs().getInt(TtsSettingsManager::migrationVersionKey), 1);
        for (const QString &key : TtsSettingsManager::legacyKeys())
            EXPECT_EQ(prefs().containsKey(key), c.legacyKept) << key.toStdString();
    }
}

TEST_F(TtsSettingsTest, FirstStartWritesTheBackupInOrder)
{
    // Only the language is stored. The voice expected below, zh-CN-XiaoxiaoNeural, is derived from
    // it together with the default engine.
    runTask(prefs().setString(TtsSettingsManager::languageKey, "zh"));
    load();
    const Json b = backup();
    ASSERT_TRUE(b.is_object());
    // The expected order is not alphabetical, so this also relies on Json keeping keys in the
    // order they were inserted.
    std::vector<std::string> keys;
    for (auto it = b.begin(); it != b.end(); ++it)
        keys.push_back(it.key());
    const std::vector<std::string> expected = {"timestamp", "engineType", "language", "voice", "rate", "volume",
                                               "pitch", "playbackSpeed", "autoPlay", "platform"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(b["engineType"], "edgeTtsV2");
    EXPECT_EQ(b["language"], "zh");
    EXPECT_EQ(b["voice"], "zh-CN-XiaoxiaoNeural");
    EXPECT_EQ(b["rate"], 0.0);
    EXPECT_EQ(b["autoPlay"], true);
    EXPECT_EQ(b["platform"], "windows");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(toQString(b["timestamp"].get<std::string>()))
                    .hasMatch());
    // Read as raw text, because parsing would hide the indentation.
    QFile file(TtsSettingsManager::backupFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\n  \"engineType\": \"edgeTtsV2\"")) << "two-space indent";

    // The language is still zh, yet the voice becomes Katerina: the backup is built from the new
    // engine's own voice setting.
    manager->setEngineType(TtsEngineType::qwenTts);
    testsupport::spinEvents(10);
    EXPECT_EQ(backup()["engineType"], "qwenTts");
    EXPECT_EQ(backup()["voice"], "Katerina");
    EXPECT_EQ(prefs().getString(TtsSettingsManager::engineTypeKey), "qwenTts");
}

// Before the first frame the backup waits for it, and the saves asked for meanwhile write it once,
// with the settings of that moment; the preference itself is stored at once.
TEST_F(TtsSettingsTest, BackupAskedForBeforeTheFirstFrameIsWrittenOnceItIsShown)
{
    // Ends the waiting state even if the test is left by an exception, so later tests do not start
    // with their backups held back.
    struct FrameComes {
        ~FrameComes() { fw::FirstFrame::shown(); }
    } frameComes;
    // Must come before load(), which would otherwise write the backup at once.
    fw::FirstFrame::expect();
    load();
    manager->setEngineType(TtsEngineType::qwenTts);
    testsupport::spinEvents(10);
    EXPECT_FALSE(QFile::exists(TtsSettingsManager::backupFilePath()));
    EXPECT_EQ(prefs().getString(TtsSettingsManager::engineTypeKey), "qwenTts");

    fw::FirstFrame::shown();
    // Read without turning the event loop: shown() itself performs the delayed write. It holds
    // qwenTts, the engine at that moment, not the one that load() chose.
    EXPECT_EQ(backup()["engineType"], "qwenTts");
    EXPECT_EQ(backup()["voice"], "Katerina");
    // With the file gone, a second delayed write for the other save would make it appear again.
    QFile::remove(TtsSettingsManager::backupFilePath());
    testsupport::spinEvents(10);
    EXPECT_FALSE(QFile::exists(TtsSettingsManager::backupFilePath())) << "written a second time";

    // Once the frame is shown, each save writes it on the spot.
    manager->setEngineType(TtsEngineType::edgeTts);
    EXPECT_EQ(backup()["engineType"], "edgeTts");
}

TEST_F(TtsSettingsTest, ACorruptBackupIsLoggedAndTheSettingsLoadAnyway)
{
    QFile file(TtsSettingsManager::backupFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off inside a string, so the file exists and opens but cannot be parsed.
    file.write("{\"timestamp\": \"2024-");
    file.close();
    runTask(prefs().setString(TtsSettingsManager::engineTypeKey, "edgeTts"));
    QStringList lines;
    // The tag filter keeps messages from other parts out of the list. The observer refers to a
    // local variable and is therefore removed right after the load.
    LogUtils::setObserver([&lines](const QString &tag, const QString &message, const QString &, LogLevel) {
        if (tag == QStringLiteral("TtsSettingsManager"))
            lines << message;
    });
    load();
    LogUtils::setObserver({});
    // The engine comes from the preference, so a broken backup costs nothing but the log line.
    EXPECT_EQ(state.currentEngine.value(), TtsEngineType::edgeTts);
    // Has to stop the test when the list is empty, since first() needs an element.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("读取设置文件失败: "))) << lines.first().toStdString();
}

TEST_F(TtsSettingsTest, VoiceFollowsTheEngineLanguageAndStoredValues)
{
    struct Case {
        const char *name;
        TtsEngineType engine;
        QString language;
        QString storedVoice;
        QString storedQwenVoice;
        QString expected;
    };
    // The cloud engine has a voice key of its own and ignores the language, so "Ethan" wins there
    // while a stored ru-RU-DmitryNeural is passed over. The others use the shared key and, when it
    // is empty, the language's default voice. An empty language counts as ru, and en has no
    // default, which gives an empty voice.
    const Case cases[] = {
        {"cloud, nothing stored", TtsEngineType::qwenTts, "", "", "", "Katerina"},
        {"cloud, unknown language", TtsEngineType::qwenTts, "en", "", "", "Katerina"},
        {"cloud, stored", TtsEngineType::qwenTts, "ru", "ru-RU-DmitryNeural", "Ethan", "Ethan"},
        {"online, zh", TtsEngineType::edgeTtsV2, "zh", "", "", "zh-CN-XiaoxiaoNeural"},
        {"online, default language", TtsEngineType::edgeTts, "", "", "Ethan", "ru-RU-SvetlanaNeural"},
        {"online, en", TtsEngineType::edgeTtsV2, "en", "", "", ""},
        {"online, stored", TtsEngineType::sherpaOnnx, "zh", "zh-CN-YunxiNeural", "", "zh-CN-YunxiNeural"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(prefs().clear());
        // Set on the state directly, so that no preference or backup is written and voice() is
        // tested alone.
        state.currentEngine.set(c.engine);
        runTask(prefs().setString(TtsSettingsManager::languageKey, c.language));
        runTask(prefs().setString(TtsSettingsManager::voiceKey, c.storedVoice));
        runTask(prefs().setString(TtsSettingsManager::qwenVoiceKey, c.storedQwenVoice));
        EXPECT_EQ(manager->voice(), c.expected);
    }

    // Now the writing side: setVoice chooses the key by the current engine. Saving "Cherry" for
    // the cloud engine must leave the online voice as it was, so that switching back finds it
    // again.
    runTask(prefs().clear());
    runTask(prefs().setString(TtsSettingsManager::voiceKey, "ru-RU-DmitryNeural"));
    state.currentEngine.set(TtsEngineType::qwenTts);
    manager->setVoice(QStringLiteral("Cherry"));
    testsupport::spinEvents(10);
    EXPECT_EQ(prefs().getString(TtsSettingsManager::qwenVoiceKey), "Cherry");
    EXPECT_EQ(prefs().getString(TtsSettingsManager::voiceKey), "ru-RU-DmitryNeural");
    state.currentEngine.set(TtsEngineType::edgeTtsV2);
    manager->setVoice(QStringLiteral("ru-RU-SvetlanaNeural"));
    testsupport::spinEvents(10);
    EXPECT_EQ(prefs().getString(TtsSettingsManager::voiceKey), "ru-RU-SvetlanaNeural");
}

TEST_F(TtsSettingsTest, StoredValuesOfTheWrongKindReadAsDefaults)
{
    EXPECT_EQ(manager->language(), "ru");
    EXPECT_EQ(manager->rate(), 0.0);
    EXPECT_EQ(manager->volume(), 1.0);
    EXPECT_EQ(manager->pitch(), 1.0);
    EXPECT_EQ(manager->playbackSpeed(), 1.0);
    EXPECT_TRUE(manager->autoPlay());

    // Each value is stored as a kind its reader does not expect. The readers must fall back to
    // their defaults instead of converting: 7 is no language, and `true` is no volume.
    runTask(prefs().setInt(TtsSettingsManager::languageKey, 7));
    runTask(prefs().setString(TtsSettingsManager::rateKey, "fast"));
    runTask(prefs().setBool(TtsSettingsManager::volumeKey, true));
    runTask(prefs().setList(TtsSettingsManager::pitchKey, {"1.5"}));
    runTask(prefs().setInt(TtsSettingsManager::playbackSpeedKey, 2));
    // The number 0 is not read as false, so autoplay keeps its default of true. The text "FALSE"
    // stored below does count, even in capitals.
    runTask(prefs().setInt(TtsSettingsManager::autoPlayKey, 0));
    EXPECT_EQ(manager->language(), "ru");
    EXPECT_EQ(manager->rate(), 0.0);
    EXPECT_EQ(manager->volume(), 1.0);
    EXPECT_EQ(manager->pitch(), 1.0);
    EXPECT_EQ(manager->playbackSpeed(), 2.0) << "a whole number is still a speed";
    EXPECT_TRUE(manager->autoPlay());
    runTask(prefs().setString(TtsSettingsManager::autoPlayKey, "FALSE"));
    EXPECT_FALSE(manager->autoPlay());

    // Saving replaces a value of the wrong kind: the rate key held "fast" and now reads back as
    // -0.5.
    EXPECT_TRUE(runTask(manager->setRate(-0.5)));
    EXPECT_TRUE(runTask(manager->setLanguage("zh")));
    EXPECT_EQ(manager->rate(), -0.5);
    EXPECT_EQ(manager->language(), "zh");
}

TEST_F(TtsSettingsTest, ResetRestoresOnlyTheSoundParameters)
{
    // Each setting is first moved away from its default, so that both a reset and a value left
    // alone can be seen.
    runTask(manager->setRate(0.75));
    runTask(manager->setVolume(0.3));
    runTask(manager->setPitch(1.4));
    runTask(manager->setPlaybackSpeed(1.5));
    runTask(manager->setAutoPlay(false));
    runTask(manager->setLanguage("zh"));
    runTask(prefs().setString(TtsSettingsManager::voiceKey, "zh-CN-YunxiNeural"));
    manager->setEngineType(TtsEngineType::sherpaOnnx);

    QList<double> applied;
    // The applier receives rate, volume, pitch and speed in that order. It is installed after the
    // changes above, so the list shows what the reset passes on.
    manager->setHybridApplier([&applied](double r, double v, double p, double s) { applied = {r, v, p, s}; });
    manager->resetToDefaultSettings();
    testsupport::spinEvents(10);
    EXPECT_EQ(manager->rate(), 0.0);
    EXPECT_EQ(manager->volume(), 1.0);
    EXPECT_EQ(manager->pitch(), 1.0);
    EXPECT_EQ(manager->playbackSpeed(), 1.0);
    EXPECT_EQ(applied, (QList<double>{0.0, 1.0, 1.0, 1.0}));
    // Autoplay, language, voice and engine are choices of the user rather than sound parameters,
    // so they keep their changed values.
    EXPECT_FALSE(manager->autoPlay());
    EXPECT_EQ(manager->language(), "zh");
    EXPECT_EQ(manager->voice(), "zh-CN-YunxiNeural");
    EXPECT_EQ(state.currentEngine.value(), TtsEngineType::sherpaOnnx);
}

TEST(TtsEnumTextTest, NamesAndLogForms)
{
    EXPECT_EQ(ttsEngineTypeText(TtsEngineType::edgeTtsV2), "TtsEngineType.edgeTtsV2");
    // Names are matched with their exact case, and an unknown or empty name gives nullopt instead
    // of a default engine. The Text functions put the type name in front, while the Name functions
    // return the bare value.
    EXPECT_EQ(ttsEngineTypeFromName("sherpaOnnx"), TtsEngineType::sherpaOnnx);
    EXPECT_EQ(ttsEngineTypeFromName("SherpaOnnx"), std::nullopt);
    EXPECT_EQ(ttsEngineTypeFromName(""), std::nullopt);
    EXPECT_EQ(ttsStateText(TtsState::continued), "TtsState.continued");
    EXPECT_EQ(ttsRequestPriorityText(TtsRequestPriority::critical), "TtsRequestPriority.critical");
    EXPECT_EQ(ttsRequestPriorityName(TtsRequestPriority::low), "low");
}

} // namespace
