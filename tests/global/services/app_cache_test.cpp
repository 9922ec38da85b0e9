/*
 * Checks the clearing of the app's caches as started from the study settings. It consists of
 * twelve steps that fail or are skipped independently, and the toast reports how many of them
 * succeeded. The tests plant files, preferences and registered clearers, run the clearing and then
 * look at the toast, the log and what is left. Caches must be gone, while documents, settings and
 * the session have to survive.
 */
#include "settings_fixture.h"

#include "framework/app_paths.h"
#include "global/services/feature_cache_clearer.h"
#include "global/services/learning_statistics_service.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "utils/file_utils.h"
#include "utils/optimized_image_cache.h"

#include <QDir>
#include <QFile>

namespace {

class AppCacheTest : public SettingsTest {
protected:
    static void writeFile(const QString &path)
    {
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    /// Registers a clearer for `tag` that counts its runs, or throws when `fails`.
    int *registerClearer(const QString &tag, bool fails = false)
    {
        // The counter is shared with m_runs, so the raw pointer returned below stays valid until
        // the test ends, even after the clearer is removed from the container.
        auto runs = std::make_shared<int>(0);
        m_runs.push_back(runs);
        auto clearer = std::make_unique<FeatureCacheClearer>();
        clearer->clear = [runs, fails]() -> QCoro::Task<> {
            // Counted before the throw, so a failing clearer still shows that it was run.
            ++*runs;
            if (fails)
                throw std::runtime_error("boom");
            // Makes the lambda a coroutine even when it fails: the exception is then kept in the
            // task and reaches whoever awaits it, not the place of the call.
            co_return;
        };
        fw::Container::instance().put<FeatureCacheClearer>(std::move(clearer), tag);
        return runs.get();
    }

    std::vector<std::shared_ptr<int>> m_runs;
};

} // namespace

TEST_F(AppCacheTest, ClearingKeepsDocumentsSettingsAndTheSignIn)
{
    signIn(QStringLiteral("u1"));
    StudySettingsController &c = registerController();
    // Changes a setting from its initial value, so its survival can be seen after the restart.
    c.toggleRandomMode();
    // This cache entry lives in the same preferences as the settings, so the clearing has to pick
    // keys and cannot empty the whole store.
    runTask(sp().setString(QStringLiteral("stress_cache_слово"), QStringLiteral("{}")));
    // Finishes pending token writes first, so the session found after the restart does not depend
    // on timing.
    runTask(SecureTokenStore::instance().flush());
    const QString support = fw::AppPaths::supportDir();
    const QString documents = fw::AppPaths::documentsDir();
    writeFile(support + QStringLiteral("/compressImgDir/a.png"));
    writeFile(support + QStringLiteral("/log/old.log"));
    writeFile(documents + QStringLiteral("/sherpa_tts/models/ru/.ok"));
    writeFile(documents + QStringLiteral("/backgrounds/custom_background_1.jpg"));
    OptimizedImageCache::instance().insert(QStringLiteral("k"), QImage(2, 2, QImage::Format_ARGB32));
    // Drops toasts from the preparation, so the list below holds only the result of the clearing.
    takeToasts();

    LogCapture log(QStringLiteral("StudySettingsController"));
    runTask(c.clearAppCache());

    // No speech services here: the first step fails, those of the preload queue, the speech files,
    // the favourites and the announcements are skipped.
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("缓存清理完成 (7/12)")});
    EXPECT_EQ(log.countStartingWith(QStringLiteral("清理HybridTTS缓存失败: Service not found")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("应用缓存清理完成: 7/12")), 1);
    EXPECT_FALSE(QFile::exists(support + QStringLiteral("/compressImgDir/a.png")));
    EXPECT_FALSE(sp().containsKey(QStringLiteral("stress_cache_слово")));
    EXPECT_EQ(OptimizedImageCache::instance().size(), 0);
    EXPECT_TRUE(QFile::exists(documents + QStringLiteral("/sherpa_tts/models/ru/.ok")));
    EXPECT_TRUE(QFile::exists(documents + QStringLiteral("/backgrounds/custom_background_1.jpg")));

    // What a restart reads: the settings and the session are still there.
    restart();
    EXPECT_TRUE(auth().isLoggedInValue());
    EXPECT_EQ(UserManager::instance().getUserid(), QStringLiteral("u1"));
    EXPECT_TRUE(registerController().isRandomModeEnabled());
}

TEST_F(AppCacheTest, EachStepIsGuardedAndCountedOnItsOwn)
{
    startSpeech();
    const QString cacheFile = TtsEngineFactory::cacheFolder() + QStringLiteral("/old.mp3");
    writeFile(cacheFile);
    StudySettingsController &c = registerController();
    struct Case {
        bool favourites; // registered at all
        bool statisticsFails;
        // Each fault costs exactly one step: from 11, a failing statistics step leaves 10 and a
        // failing quest step as well leaves 9.
        bool questFails;
        const char *toast;
    };
    const Case cases[] = {
        // The announcements are not registered here: eleven is the best.
        {true, false, false, "缓存清理完成 (11/12)"},
        {false, false, false, "缓存清理完成 (10/12)"},
        {true, true, false, "缓存清理完成 (10/12)"},
        {true, true, true, "缓存清理完成 (9/12)"},
    };
    for (const Case &k : cases) {
        auto &container = fw::Container::instance();
        // Removes the clearer of the previous round, so that the second case really has no
        // favourites registered.
        container.remove<FeatureCacheClearer>(FeatureCacheClearer::favoriteWordTag, true);
        // Null when the favourites are left out, hence the check before the pointer is read below.
        int *favourites = k.favourites ? registerClearer(FeatureCacheClearer::favoriteWordTag) : nullptr;
        int *statistics = registerClearer(FeatureCacheClearer::learningStatisticsTag, k.statisticsFails);
        int *quest = registerClearer(FeatureCacheClearer::questDataTag, k.questFails);
        LogCapture log(QStringLiteral("StudySettingsController"));
        runTask(c.clearAppCache());
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(k.toast)});
        EXPECT_EQ(*statistics, 1);
        EXPECT_EQ(*quest, 1) << "a failing step does not stop the next ones";
        if (favourites)
            EXPECT_EQ(*favourites, 1);
        // A missing clearer must be skipped without claiming success in the log.
        EXPECT_EQ(log.countStartingWith(QStringLiteral("收藏缓存已清理")), k.favourites ? 1 : 0);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("清理学习统计缓存失败: boom")), k.statisticsFails ? 1 : 0);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("清理闯关学习缓存失败: boom")), k.questFails ? 1 : 0);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("闯关学习缓存已清理")), k.questFails ? 0 : 1);
        EXPECT_FALSE(QFile::exists(cacheFile)) << "the synthesised audio is gone";
    }
    // Let the speech services' background work end before they are torn down.
    testsupport::spinEvents(100);
}

// Steps 4 and 10 reach the statistics service's and the quest catalogue's own caches.
TEST_F(AppCacheTest, TheStatisticsAndTheQuestLevelsAreReallyCleared)
{
    FakeServer &fake = useFakeServer();
    // The delay of 400 ms keeps the request open while the caches are cleared.
    fake.on("GET", LearningStatisticsService::statisticsPath,
        testsupport::Response::json(R"({"code":200,"data":{}})").withDelay(400));
    signIn(QStringLiteral("u1"));
    StudySettingsController &c = registerController();
    LearningStatisticsService &statistics = LearningStatisticsService::instance();
    // The task is held and not awaited yet: the request has to be under way when the clearing
    // starts.
    QCoro::Task<std::optional<LearningStatisticsDto>> asking = statistics.getLearningStatistics();
    ASSERT_TRUE(statistics.isRequestInFlight());
    QuestDataManager::instance().getAllLevels();
    // Confirms that the levels exist beforehand, or the check after the clearing would prove
    // nothing.
    ASSERT_TRUE(QuestDataManager::instance().isBuilt());

    runTask(c.clearAppCache());
    EXPECT_FALSE(statistics.isRequestInFlight()) << "the statistics cache and its in-flight mark are dropped";
    EXPECT_FALSE(QuestDataManager::instance().isBuilt()) << "the next request rebuilds the levels";
    // Waits for the late answer. It is a valid one with code 200, so only the clearing in between
    // can be the reason that it is not stored.
    runTask(std::move(asking));
    EXPECT_FALSE(statistics.cachedStatistics().has_value()) << "an answer to a cleared request is not kept";
    // Drops the shared catalogue, so this test's state does not carry over into others.
    QuestDataManager::setInstance(nullptr);
}
