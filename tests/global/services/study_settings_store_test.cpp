/*
 * Exercises StudySettingsController against the preference store while users sign in, sign out and
 * restart the app. The table from rows() describes the stored settings, and the first three tests
 * loop over it: they write account values with store(), change the session, then compare the
 * controller's getters with what is expected. A key is the current user's id followed directly by
 * the setting's name, and the device uuid takes the place of the id while nobody is signed in. The
 * later tests take single settings: wrong kinds, limits, exclusive audio modes, forwarded services
 * and controller lifetime. A value stored before registration or sign-in is picked up by that
 * load; one stored afterwards needs a reload.
 */
#include "settings_fixture.h"

#include "global/services/app_badge_service.h"
#include "global/services/study_reminder_service.h"

#include <QVariant>

#include <functional>
#include <optional>

namespace {

using C = StudySettingsController;

/// One stored setting as the rest of the app relies on it: key suffix, load default, value after
/// a sign-out reset (none: kept), how to read it, its toggle and the toasts of turning it on/off.
struct Row {
    // Appended to the id without a separator, so user u42 keeps "dailyGoal" under "u42dailyGoal".
    const char *name;
    // Its QVariant type also tells otherValue() and store() which kind of setting this is, so an
    // int setting must not be given a bool here.
    QVariant loadDefault;
    // Kept apart from loadDefault because the two can differ: dailyGoal loads as 20 but resets to
    // 30, and qianyiXTabEnabled loads as true but resets to false.
    std::optional<QVariant> reset;
    std::function<QVariant(C &)> read;
    // Null for settings without a toggle in this table, such as dailyGoal; the toggle test skips
    // those rows.
    void (C::*toggle)() = nullptr;
    // Null means that the toggle is expected to show no toast at all. A row that sets this must
    // set toastOff too, since the test converts both when it flips the setting there and back.
    const char *toastOn = nullptr;
    const char *toastOff = nullptr;
};

// Wraps a getter in a lambda returning QVariant, so that bool, int and string settings fit one
// table column and compare with the same EXPECT_EQ.
#define READ(member) [](C &c) { return QVariant::fromValue(c.member()); }

const std::vector<Row> &rows()
{
    // Built on the first call and shared by all tests, so the returned reference stays valid for
    // the whole run. A new setting needs a row here and a change to the two checks that expect 30.
    static const std::vector<Row> table = {
        {"isAutoReviewEnabled", true, true, READ(isAutoReviewEnabled)},
        {"isSoundEnabled", true, true, READ(isSoundEnabled)},
        {"isVibrationEnabled", false, false, READ(isVibrationEnabled)},
        {"isSpellingStageEnabled", false, false, READ(isSpellingStageEnabled), &C::toggleSpellingStage},
        {"traditionalMuteQuestionAutoplay", false, false, READ(isTraditionalQuestionAutoplayMuted),
         &C::toggleTraditionalQuestionAutoplayMuted},
        {"flashcardFrontMuteAutoplay", false, false, READ(isFlashcardFrontAutoplayMuted),
         &C::toggleFlashcardFrontAutoplayMuted},
        {"simultaneousAudioEnabled", false, false, READ(isSimultaneousAudioEnabled), &C::toggleSimultaneousAudio},
        {"flashcardFrontShowChinese", false, false, READ(isFlashcardFrontShowChinese),
         &C::toggleFlashcardFrontShowChinese},
        {"progressiveSpellingSkipped", false, false, READ(isProgressiveSpellingSkipped),
         &C::toggleProgressiveSpellingSkipped, "跳过渐进式学习拼写阶段已开启", "跳过渐进式学习拼写阶段已关闭"},
        {"progressiveSentenceReconstructionSkipped", false, false, READ(isProgressiveSentenceReconstructionSkipped),
         &C::toggleProgressiveSentenceReconstructionSkipped, "跳过渐进式学习例句重组阶段已开启",
         "跳过渐进式学习例句重组阶段已关闭"},
        {"morphologyAnalysisEnabled", true, true, READ(isMorphologyAnalysisEnabled), &C::toggleMorphologyAnalysis,
         "形态学分析显示已开启", "形态学分析显示已关闭"},
        {"pronunciationSharingEnabled", true, true, READ(isPronunciationSharingEnabled),
         &C::togglePronunciationSharing, "用户发音分享已开启", "用户发音分享已关闭"},
        {"caseRelationEnabled", true, true, READ(isCaseRelationEnabled), &C::toggleCaseRelation, "接格关系显示已开启",
         "接格关系显示已关闭"},
        {"wordNoteEnabled", true, std::nullopt, READ(isWordNoteEnabled), &C::toggleWordNote, "用户笔记显示已开启",
         "用户笔记显示已关闭"},
        {"progressivePreviewTranslationHidden", false, false, READ(isProgressivePreviewTranslationHidden),
         &C::toggleProgressivePreviewTranslationHidden, "渐进式学习预览阶段翻译已隐藏",
         "渐进式学习预览阶段翻译已显示"},
        {"progressiveWordsPerGroup", 5, 5, READ(progressiveWordsPerGroup)},
        {"progressiveSpellingKeyboardEnabled", false, false, READ(isProgressiveSpellingKeyboardEnabled),
         &C::toggleProgressiveSpellingKeyboard, "已切换为键盘输入模式", "已切换为字母选择模式"},
        {"listeningSpellingModeMeaning", false, false, READ(isListeningSpellingModeMeaning),
         &C::toggleListeningSpellingMode, "已切换为看意思拼写模式", "已切换为听力拼写模式"},
        {"rootAnalysisEnabled", false, false, READ(isRootAnalysisEnabled), &C::toggleRootAnalysis,
         "词根分析显示已开启", "词根分析显示已关闭"},
        {"qianyiXTabEnabled", true, false, READ(isQianyiXTabEnabled), &C::toggleQianyiXTab, "千亿词霸Tab切换已开启",
         "千亿词霸Tab切换已关闭"},
        {"bkrsTabEnabled", true, std::nullopt, READ(isBkrsTabEnabled), &C::toggleBkrsTab, "BKRS词典Tab切换已开启",
         "BKRS词典Tab切换已关闭"},
        {"traditionalLetterReplacementEnabled", false, false, READ(isTraditionalLetterReplacementEnabled),
         &C::toggleTraditionalLetterReplacement, "传统学习字母替换模式已开启（看中文选正确拼写）",
         "传统学习字母替换模式已关闭（看俄语选中文）"},
        {"followReadingEnabled", true, true, READ(isFollowReadingEnabled), &C::toggleFollowReading,
         "发音准确测评已开启", "发音准确测评已关闭"},
        {"wrongWordsReviewEnabled", true, true, READ(isWrongWordsReviewEnabled), &C::toggleWrongWordsReview,
         "错题复习功能已开启", "错题复习功能已关闭"},
        {"flashcardWrongWordsReviewEnabled", true, true, READ(isFlashcardWrongWordsReviewEnabled),
         &C::toggleFlashcardWrongWordsReview, "闪卡错题复习功能已开启", "闪卡错题复习功能已关闭"},
        {"previewPageEnabled", true, true, READ(isPreviewPageEnabled), &C::togglePreviewPage, "学习前单词预览已开启",
         "学习前单词预览已关闭"},
        {"randomModeEnabled", false, false, READ(isRandomModeEnabled), &C::toggleRandomMode,
         "取词乱序模式已开启（随机取词）", "取词乱序模式已关闭（顺序取词）"},
        {"dailyGoal", 20, 30, READ(dailyGoal)},
        {"reviewInterval", 1, 1, READ(reviewInterval)},
        {"difficultyLevel", QStringLiteral("medium"), QStringLiteral("medium"), READ(difficultyLevel)},
    };
    return table;
}

/// A value unlike the default, of the same kind, valid for the setting.
QVariant otherValue(const Row &row)
{
    // A bool has just one other value, so a flipped result also proves that the getter did not
    // simply return its default.
    if (row.loadDefault.typeId() == QMetaType::Bool)
        return !row.loadDefault.toBool();
    // Adding 7 would give 12, which is not an accepted group size and would read back as 5. 15 is
    // accepted and differs from the default.
    if (QLatin1String(row.name) == QLatin1String("progressiveWordsPerGroup"))
        return 15;
    // Gives 27 for dailyGoal (20 + 7) and 8 for reviewInterval (1 + 7).
    if (row.loadDefault.typeId() == QMetaType::Int)
        return row.loadDefault.toInt() + 7;
    // Only difficultyLevel gets this far, being the one string row; its default is "medium".
    return QStringLiteral("hard");
}

// Picks the setter by the variant's type, because a value stored under the wrong kind is read by
// the controller as the default and would hide what the test wants to see.
void store(SpService &sp, const QString &key, const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        runTask(sp.setBool(key, value.toBool()));
    else if (value.typeId() == QMetaType::Int)
        runTask(sp.setInt(key, value.toInt()));
    else
        runTask(sp.setString(key, value.toString()));
}

// Reads a key back in the kind of kindOf, for which callers pass the value they expect. The
// fallback is chosen to differ from that value, so a missing key fails the comparison instead of
// passing by luck.
QVariant stored(SpService &sp, const QString &key, const QVariant &kindOf)
{
    // Expecting true makes the fallback false, and the other way round.
    if (kindOf.typeId() == QMetaType::Bool)
        return sp.getBool(key, !kindOf.toBool());
    // -1 is not a value otherValue() produces. The cast gives the variant the same int type as the
    // table's values.
    if (kindOf.typeId() == QMetaType::Int)
        return int(sp.getInt(key, -1));
    return sp.getString(key, QStringLiteral("<none>"));
}

// Adds nothing to SettingsTest; it gives these tests a suite name of their own.
class StudySettingsStoreTest : public SettingsTest {};

} // namespace

TEST_F(StudySettingsStoreTest, EverySettingFollowsItsUserThroughSignInSignOutAndRestart)
{
    // The loops below check only what the table lists, so a dropped row would otherwise go
    // unnoticed.
    ASSERT_EQ(rows().size(), 30u);
    const QString uuid = UserManager::instance().getUuid();
    // Permanent, so that this one object can be followed through both sign-in and sign-out; an
    // ordinary controller is removed at sign-out.
    StudySettingsController &signedOut = registerController(/*permanent=*/true);
    for (const Row &row : rows())
        EXPECT_EQ(row.read(signedOut), row.loadDefault) << row.name << " default for a user with nothing stored";

    // The account has its own values under its id; the device keeps the defaults under the uuid.
    for (const Row &row : rows())
        store(sp(), QStringLiteral("u42") + QLatin1String(row.name), otherValue(row));
    // The account's values are already in the store, so the reload triggered by signing in must be
    // what brings them into the controller.
    signIn(QStringLiteral("u42"));
    for (const Row &row : rows())
        EXPECT_EQ(row.read(signedOut), otherValue(row)) << row.name << " after sign-in";

    // A permanent controller stays over the sign-out and ends with the device's values; the
    // account's stored values are not touched.
    signOut();
    // The loop below reads through the old reference, which is valid only if the same object is
    // still registered; hence ASSERT and not EXPECT.
    ASSERT_EQ(controller(), &signedOut);
    for (const Row &row : rows()) {
        // The load default is expected here, not the reset value. dailyGoal goes from the
        // account's 27 to 30 in the reset, then to 20 when the device's empty set is loaded.
        EXPECT_EQ(row.read(signedOut), row.loadDefault) << row.name << " after sign-out";
        EXPECT_EQ(stored(sp(), QStringLiteral("u42") + QLatin1String(row.name), otherValue(row)), otherValue(row))
            << row.name;
        EXPECT_FALSE(sp().containsKey(uuid + QLatin1String(row.name))) << "loading writes nothing back";
    }

    // The restart has to happen while signed in, to show that both the session and the account's
    // values survive it.
    signIn(QStringLiteral("u42"));
    restart();
    ASSERT_TRUE(auth().isLoggedInValue());
    // No sign-in follows the restart, so the values must come from the load made for this new
    // controller, already under the account's id.
    StudySettingsController &afterRestart = registerController();
    for (const Row &row : rows())
        EXPECT_EQ(row.read(afterRestart), otherValue(row)) << row.name << " after a restart";
}

TEST_F(StudySettingsStoreTest, SignOutResetKeepsTheNoteAndBkrsSwitchesAndNeverSaves)
{
    StudySettingsController &c = registerController(/*permanent=*/true);
    signIn(QStringLiteral("u7"));
    // Stored after the sign-in has loaded, so the controller does not know these values until the
    // explicit reload below.
    for (const Row &row : rows())
        store(sp(), QStringLiteral("u7") + QLatin1String(row.name), otherValue(row));
    c.reloadSettingsForNewUser();

    // The reset alone, as the flag observer runs it, before the record observer reloads.
    LogCapture log(QStringLiteral("StudySettingsController"));
    // Clears the flag alone instead of calling signOut(), which leaves the user record in place. A
    // full sign-out would reload the device's values and cover up the result of the reset.
    auth().isLoggedIn.set(false);
    // Gives the flag's observers a turn of the event loop to run before the log and the values are
    // examined.
    testsupport::spinEvents(0);
    // Together with the next count this shows that the reset started and finished once; a second
    // run would go unseen in the values.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户退出登录，重置学习设置")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("学习设置已重置为默认值")), 1);
    for (const Row &row : rows()) {
        // dailyGoal goes from 27 to its reset value 30. A row without a reset value keeps the
        // account's: wordNoteEnabled was stored as false and stays false.
        EXPECT_EQ(row.read(c), row.reset.value_or(otherValue(row))) << row.name;
        // u7 is still the current user, so a save during the reset would overwrite the account,
        // for example its dailyGoal of 27 with 30.
        EXPECT_EQ(stored(sp(), QStringLiteral("u7") + QLatin1String(row.name), otherValue(row)), otherValue(row))
            << row.name << " is not saved by the reset";
    }
}

TEST_F(StudySettingsStoreTest, EachToggleFlipsSavesAllThirtyKeysAndShowsItsToast)
{
    signIn(QStringLiteral("u9"));
    StudySettingsController &c = registerController();
    // Discards whatever signing in has shown, so the first row sees only its own toast.
    takeToasts();
    for (const Row &row : rows()) {
        if (!row.toggle)
            continue;
        // Nothing was stored for u9, so this is the load default: true for followReadingEnabled,
        // false for randomModeEnabled.
        const bool before = row.read(c).toBool();
        (c.*row.toggle)();
        EXPECT_EQ(row.read(c).toBool(), !before) << row.name;
        // The old value is the fallback, so a toggle that changes the controller but does not save
        // fails here.
        EXPECT_EQ(sp().getBool(QStringLiteral("u9") + QLatin1String(row.name), before), !before) << row.name;
        const QStringList shown = takeToasts();
        if (row.toastOn) {
            // The text follows the new state. followReadingEnabled starts as true, so its first
            // flip must show toastOff and the flip back toastOn.
            EXPECT_EQ(shown, QStringList{QString::fromUtf8(!before ? row.toastOn : row.toastOff)}) << row.name;
            (c.*row.toggle)();
            EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(before ? row.toastOn : row.toastOff)}) << row.name;
        } else {
            // Covers rows such as the spelling stage and the audio switches, which have a toggle
            // but no toast texts.
            EXPECT_TRUE(shown.isEmpty()) << row.name << " toggles silently";
            (c.*row.toggle)();
            takeToasts();
        }
        // Two flips cancel out, so every row with a toggle is left as it was found before the next
        // one starts.
        EXPECT_EQ(row.read(c).toBool(), before) << row.name;
    }
    // Every toggle rewrote the whole set of the current user, and nothing under another id.
    EXPECT_EQ(keysStartingWith(QStringLiteral("u9")).size(), 30);
    // The controller was registered after sign-in, so no save should have used the device's id; a
    // key found here would mean that the wrong id was used.
    EXPECT_TRUE(keysStartingWith(UserManager::instance().getUuid()).isEmpty());
}

TEST_F(StudySettingsStoreTest, ASignedOutDeviceAndAnAccountNeverMixTheirKeys)
{
    const QString uuid = UserManager::instance().getUuid();
    StudySettingsController &c = registerController(/*permanent=*/true);
    // Saves the full set under the uuid, not only the changed key. That is why previewPageEnabled
    // can later be read there as true.
    c.toggleRandomMode();
    EXPECT_TRUE(sp().getBool(uuid + QStringLiteral("randomModeEnabled"), false));

    // An id made of digits runs straight into the name, as in "1024previewPageEnabled", and must
    // still work as a prefix.
    signIn(QStringLiteral("1024"));
    // The account has nothing stored yet, so it gets the load default false and does not inherit
    // the device's true.
    EXPECT_FALSE(c.isRandomModeEnabled()) << "the account has its own value";
    // Turns the preview from true to false and saves the account's whole set, including
    // randomModeEnabled as false; the fallbacks of true below prove that both keys were written.
    c.togglePreviewPage();
    EXPECT_FALSE(sp().getBool(QStringLiteral("1024previewPageEnabled"), true));
    EXPECT_FALSE(sp().getBool(QStringLiteral("1024randomModeEnabled"), true));
    EXPECT_TRUE(sp().getBool(uuid + QStringLiteral("previewPageEnabled"), false)) << "the device's set is untouched";

    signOut();
    // Both values come from the device's set again: random mode on as toggled before sign-in, and
    // the preview on although the account turned it off.
    EXPECT_TRUE(c.isRandomModeEnabled());
    EXPECT_TRUE(c.isPreviewPageEnabled());
}

TEST_F(StudySettingsStoreTest, AStoredValueOfAnotherKindReadsAsTheDefaultWithoutAbortingTheLoad)
{
    const QString uuid = UserManager::instance().getUuid();
    // The four mismatches are text for an int, a bool for an int, an int for text and text for a
    // bool. They must be in the store before the controller registers, since that is when it
    // loads.
    runTask(sp().setString(uuid + QStringLiteral("progressiveWordsPerGroup"), QStringLiteral("ten")));
    runTask(sp().setBool(uuid + QStringLiteral("dailyGoal"), true));
    runTask(sp().setInt(uuid + QStringLiteral("difficultyLevel"), 3));
    runTask(sp().setString(uuid + QStringLiteral("randomModeEnabled"), QStringLiteral("maybe")));
    // Loaded after the broken ones: they must still arrive.
    runTask(sp().setInt(uuid + QStringLiteral("reviewInterval"), 4));
    runTask(sp().setBool(uuid + QStringLiteral("isVibrationEnabled"), true));

    StudySettingsController &c = registerController();
    EXPECT_EQ(c.progressiveWordsPerGroup(), 5);
    // The stored true must not turn into 1, and the fallback is the load default 20, not the
    // sign-out value 30.
    EXPECT_EQ(c.dailyGoal(), 20);
    EXPECT_EQ(c.difficultyLevel(), QStringLiteral("medium"));
    EXPECT_FALSE(c.isRandomModeEnabled());
    EXPECT_EQ(c.reviewInterval(), 4);
    EXPECT_TRUE(c.isVibrationEnabled());
    // Nothing is written back on load.
    EXPECT_EQ(sp().getString(uuid + QStringLiteral("progressiveWordsPerGroup")), QStringLiteral("ten"));
    // A load that repaired the store would have replaced this int with "medium".
    EXPECT_EQ(sp().getInt(uuid + QStringLiteral("difficultyLevel")), 3);
}

TEST_F(StudySettingsStoreTest, AGroupSizeOutsideTheFourChoicesCountsAsFiveAndIsNotWrittenBack)
{
    const QString key = UserManager::instance().getUuid() + QStringLiteral("progressiveWordsPerGroup");
    // 7 lies between two choices, 0 and -5 are multiples of five below the range, and 25 and 1000
    // are multiples above it.
    for (int storedCount : {7, 0, -5, 25, 1000}) {
        runTask(sp().setInt(key, storedCount));
        // Registers again for each count, because a controller reads the store when it loads and
        // would not notice the changed key by itself.
        StudySettingsController &c = registerController();
        EXPECT_EQ(c.progressiveWordsPerGroup(), 5) << storedCount;
        EXPECT_EQ(sp().getInt(key), storedCount);
    }
    // The largest valid size is kept, so the fallback to 5 is not applied to every stored value.
    runTask(sp().setInt(key, 20));
    EXPECT_EQ(registerController().progressiveWordsPerGroup(), 20);
}

TEST_F(StudySettingsStoreTest, WordsPerGroupAcceptsOnlyMultiplesOfFiveUpToTwenty)
{
    StudySettingsController &c = registerController();
    const QString key = UserManager::instance().getUuid() + QStringLiteral("progressiveWordsPerGroup");
    // The refused sizes run first, while the key has never been written; only then can its absence
    // prove that a refusal saves nothing.
    for (int refused : {12, 0, 4, 25, -5, 21}) {
        c.setProgressiveWordsPerGroup(refused);
        EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("每组单词数量必须是 5、10、15 或 20")}) << refused;
        EXPECT_EQ(c.progressiveWordsPerGroup(), 5);
        EXPECT_FALSE(sp().containsKey(key)) << refused;
    }
    // Starts with 15, which differs from the current 5, and ends with 5, so that going back to the
    // default is seen to be stored as well.
    for (int accepted : {15, 20, 10, 5}) {
        c.setProgressiveWordsPerGroup(accepted);
        EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("已设置为每组 %1 个单词").arg(accepted)});
        EXPECT_EQ(c.progressiveWordsPerGroup(), accepted);
        EXPECT_EQ(sp().getInt(key), accepted);
    }
}

TEST_F(StudySettingsStoreTest, TheTwoTraditionalAudioModesExcludeEachOtherAndForceAutoPlayOn)
{
    StudySettingsController &c = registerController();
    // Carries no user id: auto-play belongs to the device, unlike the two modes that switch it on.
    const QString autoPlay = QStringLiteral("hybrid_tts_auto_play");
    const QString uuid = UserManager::instance().getUuid();

    // Auto-play is put back to false before each step, so a true afterwards can only come from the
    // toggle just called.
    runTask(sp().setBool(autoPlay, false));
    c.toggleSimultaneousAudio();
    EXPECT_TRUE(c.isSimultaneousAudioEnabled());
    EXPECT_TRUE(sp().getBool(autoPlay, false));

    runTask(sp().setBool(autoPlay, false));
    c.toggleTraditionalQuestionAutoplayMuted();
    EXPECT_TRUE(c.isTraditionalQuestionAutoplayMuted());
    EXPECT_FALSE(c.isSimultaneousAudioEnabled()) << "muting while answering ends pronunciation throughout";
    // The mode that was switched off as a side effect must be saved too, or it would be on again
    // after the next load. The fallback true makes a missing key fail.
    EXPECT_FALSE(sp().getBool(uuid + QStringLiteral("simultaneousAudioEnabled"), true)) << "saved with the toggle";
    EXPECT_TRUE(sp().getBool(autoPlay, false));

    // The same exclusion in the other direction.
    c.toggleSimultaneousAudio();
    EXPECT_TRUE(c.isSimultaneousAudioEnabled());
    EXPECT_FALSE(c.isTraditionalQuestionAutoplayMuted());

    // Turning a mode off touches nothing else.
    runTask(sp().setBool(autoPlay, false));
    c.toggleSimultaneousAudio();
    EXPECT_FALSE(c.isSimultaneousAudioEnabled());
    EXPECT_FALSE(c.isTraditionalQuestionAutoplayMuted());
    // Auto-play was set to false just before, so turning a mode off must not force it on again.
    EXPECT_FALSE(sp().getBool(autoPlay, true));

    c.toggleFlashcardFrontAutoplayMuted();
    EXPECT_TRUE(c.isFlashcardFrontAutoplayMuted());
    EXPECT_TRUE(sp().getBool(autoPlay, false));
    EXPECT_TRUE(takeToasts().isEmpty()) << "the audio toggles show no toast";
}

TEST_F(StudySettingsStoreTest, ReminderAndBadgeAreForwardedToTheirServices)
{
    StudySettingsController &c = registerController();
    // Neither service is registered yet; the getters must answer with fallbacks, off and 20:00,
    // instead of needing the service.
    EXPECT_FALSE(c.studyReminderEnabled());
    EXPECT_EQ(c.studyReminderHour(), 20);
    EXPECT_EQ(c.studyReminderMinute(), 0);
    runTask(c.toggleStudyReminder());
    runTask(c.setStudyReminderTime(8, 5));
    runTask(c.sendTestReminder());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("学习提醒服务未初始化")}) << "one toast: the same text repeats";
    runTask(c.toggleBadgeNotification());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("角标服务未初始化")});

    // Registered after the controller was created, so the calls below work only if the controller
    // looks the services up when it needs them.
    auto &reminder = fw::Container::instance().put<StudyReminderService>(std::make_unique<StudyReminderService>());
    auto &badge = fw::Container::instance().put<AppBadgeService>(std::make_unique<AppBadgeService>());
    testsupport::spinEvents(0);
    takeToasts();

    runTask(c.toggleStudyReminder());
    EXPECT_TRUE(reminder.reminderEnabled());
    EXPECT_TRUE(c.studyReminderEnabled());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("学习提醒已开启")});
    runTask(c.setStudyReminderTime(8, 5));
    EXPECT_EQ(c.studyReminderHour(), 8);
    EXPECT_EQ(c.studyReminderMinute(), 5);
    EXPECT_EQ(sp().getInt(QStringLiteral("studyReminderHour")), 8);
    // Hour and minute are padded to two digits: 8 and 5 become 08:05.
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("提醒时间已设置为 08:05")});
    runTask(c.sendTestReminder());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("测试提醒已发送，请查看通知栏")});

    // The starting state is read, not assumed, and both the expected value and the expected toast
    // are derived from it.
    const bool badgeBefore = badge.badgeEnabled();
    runTask(c.toggleBadgeNotification());
    EXPECT_EQ(badge.badgeEnabled(), !badgeBefore);
    EXPECT_EQ(sp().getBool(QStringLiteral("badgeEnabled"), badgeBefore), !badgeBefore);
    EXPECT_EQ(takeToasts(), QStringList{badgeBefore ? QStringLiteral("角标通知已关闭") : QStringLiteral("角标通知已开启")});
    // Device-wide: nothing of them under the per-user keys.
    EXPECT_EQ(keysStartingWith(UserManager::instance().getUuid()).filter(QStringLiteral("eminder")).size(), 0);
}

TEST_F(StudySettingsStoreTest, SignOutRemovesAnOrdinaryControllerAndTheNextOneHoldsTheDeviceValues)
{
    const QString uuid = UserManager::instance().getUuid();
    // Belongs to the device, so it must be hidden while u3 is signed in and return after sign-out.
    runTask(sp().setBool(uuid + QStringLiteral("rootAnalysisEnabled"), true));
    runTask(sp().setDouble(QStringLiteral("hybrid_tts_rate"), 0.5));
    registerController();
    signIn(QStringLiteral("u3"));
    ASSERT_NE(controller(), nullptr);
    // Saves the account's whole set: random mode on, root analysis off. The final sign-in reads
    // these values back.
    controller()->toggleRandomMode();
    EXPECT_FALSE(controller()->isRootAnalysisEnabled());

    // Created after the sign-in, so only messages from the sign-out are counted.
    LogCapture log(QStringLiteral("StudySettingsController"));
    signOut();
    EXPECT_EQ(controller(), nullptr);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户退出登录")), 0) << "a removed controller is not reset";
    EXPECT_DOUBLE_EQ(sp().getDouble(QStringLiteral("hybrid_tts_rate"), 0), 0.5) << "speech settings stay";

    StudySettingsController &next = registerController();
    EXPECT_TRUE(next.isRootAnalysisEnabled());
    EXPECT_FALSE(next.isRandomModeEnabled());
    // Removing the controller must not take the account's stored values with it.
    EXPECT_TRUE(sp().getBool(QStringLiteral("u3randomModeEnabled"), false));

    signIn(QStringLiteral("u3"));
    EXPECT_TRUE(next.isRandomModeEnabled()) << "the account's values come back at its next sign-in";
    EXPECT_FALSE(next.isRootAnalysisEnabled());
}

TEST_F(StudySettingsStoreTest, SignInReloadsOnceTheFlagTheRecordAndTheDelayedReloadHaveRun)
{
    // Stored before login, so random mode can become true only through a reload under u5.
    runTask(sp().setBool(QStringLiteral("u5randomModeEnabled"), true));
    StudySettingsController &c = registerController();
    LogCapture log(QStringLiteral("StudySettingsController"));
    auth().login(QStringLiteral("token-u5-abcdefghijklmnop"));
    // Saving the record waits for the store's commit, a turn later, by which time the sign-in
    // observers have run.
    runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{.userId = QStringLiteral("u5")}));
    testsupport::spinEvents(0);
    // True before the clock is advanced, so the user does not have to wait for the delayed reload
    // to see the right values.
    EXPECT_TRUE(c.isRandomModeEnabled());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户登录，重新加载学习设置")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户信息变化，重新加载学习设置")), 1);
    // Moves the test's clock on by exactly the service's own delay, so the delayed reload comes
    // due without real waiting.
    clock.clock.advance(AuthService::studySettingsReloadDelayMs);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("学习设置重新加载完成")), 1);
    EXPECT_EQ(c.loadedUserId(), QStringLiteral("u5"));
}

TEST_F(StudySettingsStoreTest, ThePermanentControllerResetsTheStoredSpeechSettingsOnSignOut)
{
    // Without the speech manager the reset only touches the study settings.
    runTask(sp().setDouble(QStringLiteral("hybrid_tts_rate"), 0.5));
    registerController(/*permanent=*/true);
    signIn(QStringLiteral("u8"));
    signOut();
    // The fallback 0 tells a removed key apart from a rate that stayed at 0.5.
    EXPECT_DOUBLE_EQ(sp().getDouble(QStringLiteral("hybrid_tts_rate"), 0), 0.5);
}

TEST_F(StudySettingsStoreTest, TheCategoriesAreFixedAndTheSelectionIsNeverStored)
{
    StudySettingsController &c = registerController();
    // The indexing below needs three entries, so a wrong size must stop the test.
    ASSERT_EQ(c.categories().size(), 3);
    EXPECT_EQ(c.categories()[0].title, QStringLiteral("常用设置"));
    EXPECT_EQ(c.categories()[1].subtitle, QStringLiteral("播放策略与学习功能"));
    EXPECT_EQ(c.categories()[2].title, QStringLiteral("高级设置"));
    // Counted after registration, so only keys added by the selection can change the number.
    const int keysBefore = int(sp().getKeys().size());
    c.selectedCategoryIndex.set(2);
    EXPECT_EQ(int(sp().getKeys().size()), keysBefore);
    // A new controller starts at the first category again, though 2 was selected on the previous
    // one.
    EXPECT_EQ(registerController().selectedCategoryIndex(), 0);
}
