#pragma once

#include "base/base_controller.h"
#include "global/services/setting_category.h"

#include <QList>
#include <QString>

#include <QCoroTask>

/// The learner's study settings: thirty values kept per user in the preferences under the user id
/// followed by the setting's name ("1024randomModeEnabled"; signed out, the device uuid takes the
/// id's place). Learning features read these keys directly, so names and defaults are a contract.
///
/// Each setting is a public observable named after its getter: `isRandomModeEnabled()` reads it,
/// `isRandomModeEnabled.notifier()` watches it. Change them through the operations, which save all
/// thirty keys of the current user (writes started, not awaited) and show their toasts.
///
/// The controller follows the session: a change of the signed-in flag or the user record reloads
/// the current user's values (a sign-out resets them in memory first) on the next event-loop turn,
/// so a controller removed by the same sign-out step sees nothing.
class StudySettingsController : public BaseController {
    Q_OBJECT
public:
    using BaseController::BaseController;

    // Loaded, saved and reset only.
    fw::Observable<bool> isAutoReviewEnabled{true};
    fw::Observable<bool> isSoundEnabled{true};
    fw::Observable<bool> isVibrationEnabled{false};
    fw::Observable<int> dailyGoal{20};
    fw::Observable<int> reviewInterval{1};
    fw::Observable<QString> difficultyLevel{QStringLiteral("medium")};

    // Read by the learning modes, the dictionary and the word sections.
    fw::Observable<bool> isSpellingStageEnabled{false};
    fw::Observable<bool> isTraditionalQuestionAutoplayMuted{false};
    fw::Observable<bool> isFlashcardFrontAutoplayMuted{false};
    fw::Observable<bool> isSimultaneousAudioEnabled{false};
    fw::Observable<bool> isFlashcardFrontShowChinese{false};
    fw::Observable<bool> isProgressiveSpellingSkipped{false};
    fw::Observable<bool> isProgressiveSentenceReconstructionSkipped{false};
    fw::Observable<bool> isMorphologyAnalysisEnabled{true};
    fw::Observable<bool> isPronunciationSharingEnabled{true};
    fw::Observable<bool> isCaseRelationEnabled{true};
    fw::Observable<bool> isWordNoteEnabled{true};
    fw::Observable<bool> isProgressivePreviewTranslationHidden{false};
    fw::Observable<int> progressiveWordsPerGroup{5};
    fw::Observable<bool> isProgressiveSpellingKeyboardEnabled{false};
    fw::Observable<bool> isListeningSpellingModeMeaning{false};
    fw::Observable<bool> isRootAnalysisEnabled{false};
    fw::Observable<bool> isQianyiXTabEnabled{true};
    fw::Observable<bool> isBkrsTabEnabled{true};
    fw::Observable<bool> isTraditionalLetterReplacementEnabled{false};
    fw::Observable<bool> isFollowReadingEnabled{true};
    fw::Observable<bool> isWrongWordsReviewEnabled{true};
    fw::Observable<bool> isFlashcardWrongWordsReviewEnabled{true};
    fw::Observable<bool> isPreviewPageEnabled{true};
    fw::Observable<bool> isRandomModeEnabled{false};

    /// The category the settings screen shows (0..2); never stored.
    fw::Observable<int> selectedCategoryIndex{0};
    /// The screen's three categories, fixed.
    const QList<SettingCategory> &categories() const;

    /// The preference key of `settingName` for the current user.
    static QString keyFor(const QString &settingName);

    void onInit() override;

    void toggleRandomMode();
    void togglePreviewPage();
    void toggleTraditionalQuestionAutoplayMuted();
    void toggleFlashcardFrontAutoplayMuted();
    void toggleTraditionalLetterReplacement();
    void toggleWrongWordsReview();
    void toggleFlashcardFrontShowChinese();
    void toggleFlashcardWrongWordsReview();
    void toggleSimultaneousAudio();
    void toggleSpellingStage();
    void toggleProgressiveSpellingSkipped();
    void toggleProgressiveSentenceReconstructionSkipped();
    void toggleProgressiveSpellingKeyboard();
    void toggleListeningSpellingMode();
    void toggleProgressivePreviewTranslationHidden();
    void toggleMorphologyAnalysis();
    void toggleRootAnalysis();
    void togglePronunciationSharing();
    void toggleCaseRelation();
    void toggleWordNote();
    void toggleQianyiXTab();
    void toggleBkrsTab();
    void toggleFollowReading();

    /// Accepts 5, 10, 15 or 20; anything else is refused with an error toast.
    void setProgressiveWordsPerGroup(int count);

    /// Loads every setting of the user now current. Never throws.
    void reloadSettingsForNewUser();
    /// Hands the sign-in service the deletion of this controller (sign-out) and its reload for the
    /// next user (sign-in); both act on the registered controller, when there is one.
    static void registerSessionHandoffs();

    /// Forwarded to StudyReminderService; false, 20 and 0 while it is not registered.
    bool studyReminderEnabled() const;
    int studyReminderHour() const;
    int studyReminderMinute() const;
    QCoro::Task<> toggleStudyReminder();
    QCoro::Task<> setStudyReminderTime(int hour, int minute);
    QCoro::Task<> sendTestReminder();
    QCoro::Task<> toggleBadgeNotification();

    /// Clears the app's caches in twelve guarded steps and toasts how many succeeded.
    QCoro::Task<> clearAppCache();

    /// The user id the last load used (tests, logs).
    QString loadedUserId() const { return m_userId; }

private:
    void _loadStudySettings();
    bool _loadBool(const QString &key, bool defaultValue) const;
    int _loadInt(const QString &key, int defaultValue) const;
    QString _loadString(const QString &key, const QString &defaultValue) const;
    void _saveSettings();
    void _saveBool(const QString &key, bool value);
    void _resetToDefaultSettings();
    void _observeSession();
    void _onLoginChanged();
    void _onUserChanged();

    /// Flips `setting`, runs `linked` (with the new value), saves and toasts `toast(newValue)`
    /// unless it is empty.
    void _toggle(fw::Observable<bool> &setting, const std::function<QString(bool)> &toast,
                 const std::function<void(bool)> &linked = {});
    /// Turns the app-wide automatic pronunciation on when it is off (not awaited).
    void _ensureAutoPlayOn();

    QString m_userId;
};
