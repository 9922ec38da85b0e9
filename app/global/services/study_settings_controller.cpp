/*
 * Keeps one user's study preferences in observable fields, driven by a table that pairs a storage
 * name with a field, a load default and a sign-out value. Loading reads the table under the
 * current user id, a toggle flips a field and writes the table back, and session changes reload or
 * reset the fields one turn later. Until onInit has run, the fields do not reflect stored values.
 * Reminder and badge switches are passed to their own services, looked up in the container at call
 * time. Cache clearing walks a second table of guarded steps, where one failure does not stop the
 * rest.
 */
#include "global/services/study_settings_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/announcement_service.h"
#include "global/services/app_badge_service.h"
#include "global/services/feature_cache_clearer.h"
#include "global/services/leaderboard_service.h"
#include "global/services/network_image_cache.h"
#include "global/services/stress/stress_service.h"
#include "global/services/study_reminder_service.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_settings_manager.h"
#include "global/services/tts_preload_manager.h"
#include "global/session_handoffs.h"
#include "global/user_manager.h"
#include "utils/file_utils.h"
#include "utils/log_utils.h"
#include "utils/optimized_image_cache.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QPixmapCache>
#include <QPointer>

#include <limits>
#include <stdexcept>
#include <variant>

namespace {

const QString kStudySettingsControllerTag = QStringLiteral("StudySettingsController");

// `secTag` is read as Latin-1, so tags stay plain ASCII; Chinese text goes into `message`.
void studySettingsControllerLog(const QString &message, const char *secTag)
{
    LogUtils::printLog(kStudySettingsControllerTag, message, QString::fromLatin1(secTag));
}

using C = StudySettingsController;
using BoolField = fw::Observable<bool> C::*;
using IntField = fw::Observable<int> C::*;
using TextField = fw::Observable<QString> C::*;

/// One stored setting. `reset` empty: the sign-out reset keeps the value.
struct Setting {
    // The stored key is the user id followed by this name. Renaming it orphans the values already
    // stored, and the setting falls back to `loadDefault`.
    const char *name;
    // The alternative held here dictates the kind of the two values below: a BoolField row needs a
    // bool in `loadDefault` and in a filled `reset`. A mismatch still compiles, then throws
    // std::bad_variant_access when the row is loaded or reset.
    std::variant<BoolField, IntField, TextField> field;
    // Used when storage is not ready or has no value under the key. It is independent of `reset`:
    // dailyGoal loads as 20 when nothing is stored but becomes 30 on sign-out.
    std::variant<bool, int, QString> loadDefault;
    std::optional<std::variant<bool, int, QString>> reset;
};

/// In the order they are loaded and saved.
const std::vector<Setting> &settings()
{
    // Rows hold pointers to members, not references, so one table built on the first call serves
    // whichever controller applies it through `this`. A field without a row here is not loaded,
    // saved or reset by the loops below.
    static const std::vector<Setting> table = {
        {"isAutoReviewEnabled", &C::isAutoReviewEnabled, true, true},
        {"isSoundEnabled", &C::isSoundEnabled, true, true},
        {"isVibrationEnabled", &C::isVibrationEnabled, false, false},
        {"isSpellingStageEnabled", &C::isSpellingStageEnabled, false, false},
        {"traditionalMuteQuestionAutoplay", &C::isTraditionalQuestionAutoplayMuted, false, false},
        {"flashcardFrontMuteAutoplay", &C::isFlashcardFrontAutoplayMuted, false, false},
        {"simultaneousAudioEnabled", &C::isSimultaneousAudioEnabled, false, false},
        {"flashcardFrontShowChinese", &C::isFlashcardFrontShowChinese, false, false},
        {"progressiveSpellingSkipped", &C::isProgressiveSpellingSkipped, false, false},
        {"progressiveSentenceReconstructionSkipped", &C::isProgressiveSentenceReconstructionSkipped, false, false},
        {"morphologyAnalysisEnabled", &C::isMorphologyAnalysisEnabled, true, true},
        {"pronunciationSharingEnabled", &C::isPronunciationSharingEnabled, true, true},
        {"caseRelationEnabled", &C::isCaseRelationEnabled, true, true},
        {"wordNoteEnabled", &C::isWordNoteEnabled, true, std::nullopt},
        {"progressivePreviewTranslationHidden", &C::isProgressivePreviewTranslationHidden, false, false},
        {"progressiveWordsPerGroup", &C::progressiveWordsPerGroup, 5, 5},
        {"progressiveSpellingKeyboardEnabled", &C::isProgressiveSpellingKeyboardEnabled, false, false},
        {"listeningSpellingModeMeaning", &C::isListeningSpellingModeMeaning, false, false},
        {"rootAnalysisEnabled", &C::isRootAnalysisEnabled, false, false},
        {"qianyiXTabEnabled", &C::isQianyiXTabEnabled, true, false},
        {"bkrsTabEnabled", &C::isBkrsTabEnabled, true, std::nullopt},
        {"traditionalLetterReplacementEnabled", &C::isTraditionalLetterReplacementEnabled, false, false},
        {"followReadingEnabled", &C::isFollowReadingEnabled, true, true},
        {"wrongWordsReviewEnabled", &C::isWrongWordsReviewEnabled, true, true},
        {"flashcardWrongWordsReviewEnabled", &C::isFlashcardWrongWordsReviewEnabled, true, true},
        {"previewPageEnabled", &C::isPreviewPageEnabled, true, true},
        {"randomModeEnabled", &C::isRandomModeEnabled, false, false},
        {"dailyGoal", &C::dailyGoal, 20, 30},
        {"reviewInterval", &C::reviewInterval, 1, 1},
        {"difficultyLevel", &C::difficultyLevel, QStringLiteral("medium"), QStringLiteral("medium")},
    };
    return table;
}

// Accepts 5, 10, 15 and 20. 12 fails the remainder test and 25 the upper bound; the lower bound is
// needed because 0 and -5 would pass the remainder test.
bool isValidGroupSize(qint64 count)
{
    return count >= 5 && count <= 20 && count % 5 == 0;
}

// For example, the label "学习提醒" with `on` true gives "学习提醒已开启".
QString onOff(const QString &label, bool on)
{
    return label + (on ? QStringLiteral("已开启") : QStringLiteral("已关闭"));
}

std::function<QString(bool)> labelled(const QString &label)
{
    // The label is captured by copy because the returned function outlives the reference
    // parameter.
    return [label](bool on) { return onOff(label, on); };
}

// For switches whose two states need their own wording. An empty prefix leaves `whenOn` or
// `whenOff` as the whole message. The strings are copied into the closure, as in `labelled`.
std::function<QString(bool)> texts(const QString &prefix, const QString &whenOn, const QString &whenOff)
{
    return [=](bool on) { return prefix + (on ? whenOn : whenOff); };
}

// An empty function, which `_toggle` tests before calling: passing it makes a toggle silent.
const std::function<QString(bool)> noToast;

QString studySettingsControllerTwoDigits(int value)
{
    // Width 2, base 10, padded with '0': 7 becomes "07" and 20 stays "20".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

const QList<SettingCategory> &StudySettingsController::categories() const
{
    static const QList<SettingCategory> list = {
        {Icons::tune, QStringLiteral("常用设置"), QStringLiteral("学习目标与TTS语音")},
        {Icons::school, QStringLiteral("学习功能"), QStringLiteral("播放策略与学习功能")},
        {Icons::shield, QStringLiteral("高级设置"), QStringLiteral("外观、通知与系统设置")},
    };
    return list;
}

QString StudySettingsController::keyFor(const QString &settingName)
{
    // No separator is added: id "42" and "dailyGoal" give "42dailyGoal". Loading and saving build
    // their keys in the same form on their own, so a change here must be made in
    // `_loadStudySettings` and `_saveSettings` too.
    return UserManager::instance().getUserid() + settingName;
}

void StudySettingsController::onInit()
{
    // Loading comes before observing, so the stored values are in place before a session change
    // can trigger a reload or a reset.
    BaseController::onInit();
    _loadStudySettings();
    _observeSession();
}

// ---- loading and saving ------------------------------------------------------------------------

void StudySettingsController::_loadStudySettings()
{
    // Read once, so the whole pass uses one user's keys. The group size correction at the end
    // touches the field alone: a stored 12 shows as 5, and the stored entry keeps 12 until the
    // next save.
    m_userId = UserManager::instance().getUserid();
    for (const Setting &s : settings()) {
        const QString key = m_userId + QLatin1String(s.name);
        // `get_if` returns a pointer to the member pointer, or null for another kind. `*b` is
        // therefore the member pointer, and `this->*` applies it to this controller. The last
        // branch needs no test, as TextField is the one alternative left.
        if (auto *b = std::get_if<BoolField>(&s.field)) {
            (this->**b).set(_loadBool(key, std::get<bool>(s.loadDefault)));
        } else if (auto *i = std::get_if<IntField>(&s.field)) {
            (this->**i).set(_loadInt(key, std::get<int>(s.loadDefault)));
        } else {
            (this->*std::get<TextField>(s.field)).set(_loadString(key, std::get<QString>(s.loadDefault)));
        }
    }
    // Progressive learning counts any other stored group size as 5; so does the screen.
    if (!isValidGroupSize(progressiveWordsPerGroup()))
        progressiveWordsPerGroup.set(5);
}

bool StudySettingsController::_loadBool(const QString &key, bool defaultValue) const
{
    SpService *sp = SpService::ready();
    // Without ready storage the default stands in, so loading still gives the field a value.
    return sp ? sp->getBool(key, defaultValue) : defaultValue;
}

int StudySettingsController::_loadInt(const QString &key, int defaultValue) const
{
    SpService *sp = SpService::ready();
    if (!sp)
        return defaultValue;
    try {
        // Held in 64 bits so the range can be tested before narrowing: a stored 3000000000 does
        // not fit an int and yields the default instead of a wrapped number.
        const qint64 value = sp->getInt(key, defaultValue);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return defaultValue;
        return int(value);
    } catch (const std::exception &) {
        // A value of another kind under the key: one bad entry must not abort the whole load.
        return defaultValue;
    }
}

QString StudySettingsController::_loadString(const QString &key, const QString &defaultValue) const
{
    SpService *sp = SpService::ready();
    if (!sp)
        return defaultValue;
    try {
        return sp->getString(key, defaultValue);
    } catch (const std::exception &) {
        // Same rule as in `_loadInt`: an unreadable entry costs its own value, and the remaining
        // rows still load.
        return defaultValue;
    }
}

// Writes the whole table, not just the changed row, so a second field altered by a toggle's linked
// action is stored in the same pass. If storage is not ready nothing is written and the new values
// live in memory only.
void StudySettingsController::_saveSettings()
{
    SpService *sp = SpService::ready();
    if (!sp)
        return;
    // The id is read at the time of saving, so the values go under the user who is current now.
    const QString userId = UserManager::instance().getUserid();
    for (const Setting &s : settings()) {
        const QString key = userId + QLatin1String(s.name);
        if (auto *b = std::get_if<BoolField>(&s.field)) {
            _saveBool(key, (this->**b)());
        } else if (auto *i = std::get_if<IntField>(&s.field)) {
            // Started but not awaited: the caller moves on, toast included, before the write is
            // known to have finished.
            fw::fireAndForget(sp->setInt(key, (this->**i)()), QStringLiteral("StudySettingsController._saveSettings"));
        } else {
            fw::fireAndForget(sp->setString(key, (this->*std::get<TextField>(s.field))()),
                              QStringLiteral("StudySettingsController._saveSettings"));
        }
    }
}

void StudySettingsController::_saveBool(const QString &key, bool value)
{
    if (SpService *sp = SpService::ready())
        fw::fireAndForget(sp->setBool(key, value), QStringLiteral("StudySettingsController._saveBool"));
}

// Changes the fields without calling `_saveSettings`, so the values this controller stored for the
// user survive the sign-out and come back with the next load for that id.
void StudySettingsController::_resetToDefaultSettings()
{
    try {
        for (const Setting &s : settings()) {
            // An empty `reset` leaves the field as it is, which applies to wordNoteEnabled and
            // bkrsTabEnabled.
            if (!s.reset)
                continue;
            if (auto *b = std::get_if<BoolField>(&s.field))
                (this->**b).set(std::get<bool>(*s.reset));
            else if (auto *i = std::get_if<IntField>(&s.field))
                (this->**i).set(std::get<int>(*s.reset));
            else
                (this->*std::get<TextField>(s.field)).set(std::get<QString>(*s.reset));
        }
        // The speech settings belong to another object that may not be registered; the study
        // fields are already reset by then, so its absence changes nothing for them.
        if (auto *tts = fw::Container::instance().tryFind<TtsSettingsManager>()) {
            tts->resetToDefaultSettings();
            studySettingsControllerLog(QStringLiteral("TTS设置已重置为默认值"), "_resetToDefaultSettings.tts");
        }
        studySettingsControllerLog(QStringLiteral("学习设置已重置为默认值"), "_resetToDefaultSettings");
    } catch (...) {
        studySettingsControllerLog(
            QStringLiteral("重置学习设置失败: ") + fw::describeException(std::current_exception()),
            "_resetToDefaultSettings.error");
    }
}

// Catches and logs whatever loading throws, so callers get a normal return. Fields set before a
// failure keep their newly loaded values.
void StudySettingsController::reloadSettingsForNewUser()
{
    try {
        studySettingsControllerLog(QStringLiteral("用户切换，重新加载学习设置"), "reloadSettingsForNewUser");
        _loadStudySettings();
        studySettingsControllerLog(QStringLiteral("学习设置重新加载完成"), "reloadSettingsForNewUser.done");
    } catch (...) {
        studySettingsControllerLog(
            QStringLiteral("重新加载学习设置失败: ") + fw::describeException(std::current_exception()),
            "reloadSettingsForNewUser.error");
    }
}

// ---- following the session ---------------------------------------------------------------------

void StudySettingsController::_observeSession()
{
    // Deferred to the next turn: a sign-out removes this controller in the same step, and a
    // removed controller must neither reset nor reload.
    if (AuthService *auth = fw::Container::instance().tryFind<AuthService>()) {
        // The emitted value is ignored on purpose: `_onLoginChanged` asks AuthService again when
        // the deferred call runs, so two quick flips both act on the final state.
        workers.push_back(fw::ever(auth->isLoggedIn, this, [this](const bool &) {
            fw::microtask(this, [this] { _onLoginChanged(); });
        }));
    }
    // Watched apart from the login flag, so a change of the user data reloads the settings even
    // when the flag stays the same.
    workers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &) {
        fw::microtask(this, [this] { _onUserChanged(); });
    }));
}

void StudySettingsController::_onLoginChanged()
{
    // The controller may have been closed between the change and this deferred call; touching the
    // fields then would undo the purpose of the delay.
    if (closed())
        return;
    try {
        AuthService *auth = fw::Container::instance().tryFind<AuthService>();
        // A missing AuthService is handled like a sign-out: the fields go back to their reset
        // values.
        if (auth && auth->isLoggedInValue()) {
            studySettingsControllerLog(QStringLiteral("用户登录，重新加载学习设置"), "_onLoginChanged.in");
            _loadStudySettings();
        } else {
            studySettingsControllerLog(QStringLiteral("用户退出登录，重置学习设置"), "_onLoginChanged.out");
            _resetToDefaultSettings();
        }
    } catch (...) {
        studySettingsControllerLog(
            QStringLiteral("重新加载学习设置失败: ") + fw::describeException(std::current_exception()),
            "_onLoginChanged.error");
    }
}

void StudySettingsController::_onUserChanged()
{
    // Same guard as in `_onLoginChanged`, since this call is deferred in the same way.
    if (closed())
        return;
    try {
        studySettingsControllerLog(QStringLiteral("用户信息变化，重新加载学习设置"), "_onUserChanged");
        _loadStudySettings();
    } catch (...) {
        studySettingsControllerLog(
            QStringLiteral("重新加载学习设置失败: ") + fw::describeException(std::current_exception()),
            "_onUserChanged.error");
    }
}

// ---- toggles -----------------------------------------------------------------------------------

void StudySettingsController::_toggle(fw::Observable<bool> &setting, const std::function<QString(bool)> &toast,
                                      const std::function<void(bool)> &linked)
{
    // The order matters: the field is set first, then `linked` adjusts dependent fields, and only
    // then is the table saved. Saving before `linked` would leave the dependent change out of
    // storage until the next save.
    const bool value = !setting();
    setting.set(value);
    if (linked)
        linked(value);
    _saveSettings();
    // The toast gets the new value, so its text describes the state after the flip.
    if (toast)
        ToastUtils::showSuccess(toast(value));
}

// Called when a switch that depends on automatic playback is turned on. It turns playback on and
// has no counterpart: switching the setting off again leaves playback as it is.
void StudySettingsController::_ensureAutoPlayOn()
{
    if (auto *tts = fw::Container::instance().tryFind<HybridTtsService>()) {
        // Writes only when playback is off, which avoids a needless store.
        if (!tts->autoPlay())
            fw::fireAndForget(tts->setAutoPlay(true), QStringLiteral("StudySettingsController.setAutoPlay"));
        // Returns even when nothing had to change, because the preference is written directly only
        // when there is no speech service.
        return;
    }
    // Without the speech service the switch is still the preference the learning screens read.
    if (SpService *sp = SpService::ready()) {
        // A missing entry reads as true, so a write happens only when the switch was explicitly
        // stored as off.
        if (!sp->getBool(TtsSettingsManager::autoPlayKey, true))
            fw::fireAndForget(sp->setBool(TtsSettingsManager::autoPlayKey, true),
                              QStringLiteral("StudySettingsController.setAutoPlay"));
    }
}

void StudySettingsController::toggleRandomMode()
{
    _toggle(isRandomModeEnabled, texts(QStringLiteral("取词乱序模式"), QStringLiteral("已开启（随机取词）"),
                                       QStringLiteral("已关闭（顺序取词）")));
}

void StudySettingsController::togglePreviewPage()
{
    _toggle(isPreviewPageEnabled, labelled(QStringLiteral("学习前单词预览")));
}

// Excludes simultaneous audio: turning this on clears `isSimultaneousAudioEnabled`, and
// `toggleSimultaneousAudio` does the reverse. Turning either one off does not bring the other
// back, so both may be off but these two methods do not leave both on.
void StudySettingsController::toggleTraditionalQuestionAutoplayMuted()
{
    _toggle(isTraditionalQuestionAutoplayMuted, noToast, [this](bool on) {
        if (!on)
            return;
        isSimultaneousAudioEnabled.set(false);
        _ensureAutoPlayOn();
    });
}

// Needs automatic playback like the question mute, but has no conflict with simultaneous audio and
// leaves that field alone.
void StudySettingsController::toggleFlashcardFrontAutoplayMuted()
{
    _toggle(isFlashcardFrontAutoplayMuted, noToast, [this](bool on) {
        if (on)
            _ensureAutoPlayOn();
    });
}

void StudySettingsController::toggleTraditionalLetterReplacement()
{
    _toggle(isTraditionalLetterReplacementEnabled,
            texts(QStringLiteral("传统学习字母替换模式"), QStringLiteral("已开启（看中文选正确拼写）"),
                  QStringLiteral("已关闭（看俄语选中文）")));
}

void StudySettingsController::toggleWrongWordsReview()
{
    _toggle(isWrongWordsReviewEnabled, labelled(QStringLiteral("错题复习功能")));
}

void StudySettingsController::toggleFlashcardFrontShowChinese()
{
    _toggle(isFlashcardFrontShowChinese, noToast);
}

void StudySettingsController::toggleFlashcardWrongWordsReview()
{
    _toggle(isFlashcardWrongWordsReviewEnabled, labelled(QStringLiteral("闪卡错题复习功能")));
}

void StudySettingsController::toggleSimultaneousAudio()
{
    _toggle(isSimultaneousAudioEnabled, noToast, [this](bool on) {
        if (!on)
            return;
        // Set directly instead of through `toggleTraditionalQuestionAutoplayMuted`, which would
        // flip the value and start a save of its own. The save in `_toggle` that follows covers
        // both fields.
        isTraditionalQuestionAutoplayMuted.set(false);
        _ensureAutoPlayOn();
    });
}

void StudySettingsController::toggleSpellingStage()
{
    _toggle(isSpellingStageEnabled, noToast);
}

// On means the stage is left out, so the "已开启" in the toast refers to skipping, not to the
// spelling stage.
void StudySettingsController::toggleProgressiveSpellingSkipped()
{
    _toggle(isProgressiveSpellingSkipped, labelled(QStringLiteral("跳过渐进式学习拼写阶段")));
}

void StudySettingsController::toggleProgressiveSentenceReconstructionSkipped()
{
    _toggle(isProgressiveSentenceReconstructionSkipped, labelled(QStringLiteral("跳过渐进式学习例句重组阶段")));
}

void StudySettingsController::toggleProgressiveSpellingKeyboard()
{
    // The two states are input modes rather than on and off, so the prefix is empty and each text
    // is a full sentence.
    _toggle(isProgressiveSpellingKeyboardEnabled,
            texts({}, QStringLiteral("已切换为键盘输入模式"), QStringLiteral("已切换为字母选择模式")));
}

void StudySettingsController::toggleListeningSpellingMode()
{
    _toggle(isListeningSpellingModeMeaning,
            texts({}, QStringLiteral("已切换为看意思拼写模式"), QStringLiteral("已切换为听力拼写模式")));
}

// The flag is negative: true means hidden, hence "已隐藏" for on and "已显示" for off.
void StudySettingsController::toggleProgressivePreviewTranslationHidden()
{
    _toggle(isProgressivePreviewTranslationHidden,
            texts(QStringLiteral("渐进式学习预览阶段翻译"), QStringLiteral("已隐藏"), QStringLiteral("已显示")));
}

void StudySettingsController::toggleMorphologyAnalysis()
{
    _toggle(isMorphologyAnalysisEnabled, labelled(QStringLiteral("形态学分析显示")));
}

void StudySettingsController::toggleRootAnalysis()
{
    _toggle(isRootAnalysisEnabled, labelled(QStringLiteral("词根分析显示")));
}

void StudySettingsController::togglePronunciationSharing()
{
    _toggle(isPronunciationSharingEnabled, labelled(QStringLiteral("用户发音分享")));
}

void StudySettingsController::toggleCaseRelation()
{
    _toggle(isCaseRelationEnabled, labelled(QStringLiteral("接格关系显示")));
}

void StudySettingsController::toggleWordNote()
{
    _toggle(isWordNoteEnabled, labelled(QStringLiteral("用户笔记显示")));
}

void StudySettingsController::toggleQianyiXTab()
{
    _toggle(isQianyiXTabEnabled, labelled(QStringLiteral("千亿词霸Tab切换")));
}

void StudySettingsController::toggleBkrsTab()
{
    _toggle(isBkrsTabEnabled, labelled(QStringLiteral("BKRS词典Tab切换")));
}

void StudySettingsController::toggleFollowReading()
{
    _toggle(isFollowReadingEnabled, labelled(QStringLiteral("发音准确测评")));
}

// An invalid count is refused before anything changes: 12 gives the error toast and leaves field
// and storage alone, while 15 is set and saved. `_loadStudySettings` applies the same check but
// replaces a bad value with 5.
void StudySettingsController::setProgressiveWordsPerGroup(int count)
{
    if (!isValidGroupSize(count)) {
        ToastUtils::showError(QStringLiteral("每组单词数量必须是 5、10、15 或 20"));
        return;
    }
    progressiveWordsPerGroup.set(count);
    _saveSettings();
    ToastUtils::showSuccess(QStringLiteral("已设置为每组 ") + QString::number(count) + QStringLiteral(" 个单词"));
}

// ---- reminder and badge ------------------------------------------------------------------------

bool StudySettingsController::studyReminderEnabled() const
{
    // Without the service the three getters answer off, 20 and 0, the same values
    // StudyReminderService starts with, so the screen shows 20:00 either way.
    auto *reminder = fw::Container::instance().tryFind<StudyReminderService>();
    return reminder ? reminder->reminderEnabled() : false;
}

int StudySettingsController::studyReminderHour() const
{
    auto *reminder = fw::Container::instance().tryFind<StudyReminderService>();
    return reminder ? reminder->reminderHour() : 20;
}

int StudySettingsController::studyReminderMinute() const
{
    auto *reminder = fw::Container::instance().tryFind<StudyReminderService>();
    return reminder ? reminder->reminderMinute() : 0;
}

// The switch lives in StudyReminderService and has no row in the settings table, which is why
// `_saveSettings` is not called here.
QCoro::Task<> StudySettingsController::toggleStudyReminder()
{
    auto *reminder = fw::Container::instance().tryFind<StudyReminderService>();
    if (!reminder) {
        ToastUtils::showError(QStringLiteral("学习提醒服务未初始化"));
        co_return;
    }
    // Computed before the await and reused for the toast, so the message names the state this call
    // requested even if the service changes again meanwhile.
    const bool value = !reminder->reminderEnabled();
    co_await reminder->setReminderEnabled(value);
    ToastUtils::showSuccess(onOff(QStringLiteral("学习提醒"), value));
}

QCoro::Task<> StudySettingsController::setStudyReminderTime(int hour, int minute)
{
    auto *reminder = fw::Container::instance().tryFind<StudyReminderService>();
    if (!reminder) {
        ToastUtils::showError(QStringLiteral("学习提醒服务未初始化"));
        co_return;
    }
    co_await reminder->setReminderTime(hour, minute);
    ToastUtils::showSuccess(QStringLiteral("提醒时间已设置为 ") + studySettingsControllerTwoDigits(hour)
        + QLatin1Char(':') + studySettingsControllerTwoDigits(minute));
}

QCoro::Task<> StudySettingsController::sendTestReminder()
{
    auto *reminder = fw::Container::instance().tryFind<StudyReminderService>();
    if (!reminder) {
        ToastUtils::showError(QStringLiteral("学习提醒服务未初始化"));
        co_return;
    }
    co_await reminder->sendTestReminder();
    ToastUtils::showSuccess(QStringLiteral("测试提醒已发送，请查看通知栏"));
}

QCoro::Task<> StudySettingsController::toggleBadgeNotification()
{
    // Same pattern as the reminder: AppBadgeService holds the switch, and without it the user gets
    // an error toast and nothing changes.
    auto *badge = fw::Container::instance().tryFind<AppBadgeService>();
    if (!badge) {
        ToastUtils::showError(QStringLiteral("角标服务未初始化"));
        co_return;
    }
    const bool value = !badge->badgeEnabled();
    co_await badge->setBadgeEnabled(value);
    ToastUtils::showSuccess(onOff(QStringLiteral("角标通知"), value));
}

// ---- cache clearing ----------------------------------------------------------------------------

namespace {

/// One guarded step of the cache clearing. `available` false: skipped, not counted.
struct CacheStep {
    // Log prefix; the description of the caught exception is appended to it.
    QString failure;
    QString success; // logged before the count is raised; empty: none
    // An empty function means the step has no precondition and is run unconditionally.
    std::function<bool()> available;
    // Signals failure by throwing, either when called or when the returned task is awaited. A
    // normal finish counts as success.
    std::function<QCoro::Task<>()> run;
};

template <typename T>
bool registered(const QString &tag = {})
{
    return fw::Container::instance().isRegistered<T>(tag);
}

/// A feature cache that may not exist in this build: nothing to clear then.
QCoro::Task<> clearFeatureCache(QString tag)
{
    // The tag is taken by value because a coroutine keeps its own copy in its frame, whereas a
    // reference could dangle after a suspension. A missing clearer finishes normally, so the step
    // still counts as succeeded.
    if (auto *clearer = fw::Container::instance().tryFind<FeatureCacheClearer>(tag); clearer && clearer->clear) {
        QCoro::Task<> task = clearer->clear();
        co_await std::move(task);
    }
}

// The work is synchronous; `co_return` makes it a coroutine so that it fits `CacheStep::run`. The
// same holds for the two image steps.
QCoro::Task<> clearTtsPreload()
{
    auto &preload = fw::Container::instance().find<TtsPreloadManager>();
    preload.clearQueue();
    preload.clearCompletedTasks();
    co_return;
}

QCoro::Task<> clearImages()
{
    OptimizedImageCache::instance().clearCache();
    co_return;
}

QCoro::Task<> clearNetworkImages()
{
    NetworkImageCache::instance().clearAll();
    // Qt's pixmap cache is shared by the whole application, so pixmaps cached there by other
    // screens go too.
    QPixmapCache::clear();
    co_return;
}

QCoro::Task<> clearAppDirectory()
{
    const bool ok = co_await FileUtils::clearExternalCache();
    // `clearAppCache` recognises failure by exception, so a false result has to be turned into one
    // or the step would be counted as done.
    if (!ok)
        throw std::runtime_error("应用目录未能完全清理");
}

// Position matters for the log: a step's index plus one becomes part of its tag, so the favourites
// step, seventh in the list, logs as "clearAppCache.7". Inserting a step shifts the tags of those
// after it.
const std::vector<CacheStep> &cacheSteps()
{
    static const std::vector<CacheStep> steps = {
        {QStringLiteral("清理HybridTTS缓存失败: "), {}, {},
         [] { return fw::Container::instance().find<HybridTtsService>().clearCache(); }},
        {QStringLiteral("清理TTS预加载队列失败: "), {}, [] { return registered<TtsPreloadManager>(); }, &clearTtsPreload},
        {QStringLiteral("清理TTS文件缓存失败: "), {}, [] { return registered<TtsCacheManager>(); },
         [] { return fw::Container::instance().find<TtsCacheManager>().clearCache(); }},
        {QStringLiteral("清理学习统计缓存失败: "), {}, {},
         [] { return clearFeatureCache(FeatureCacheClearer::learningStatisticsTag); }},
        {QStringLiteral("清理图片缓存失败: "), QStringLiteral("图片缓存已清理"), {}, &clearImages},
        {QStringLiteral("清理网络图片缓存失败: "), QStringLiteral("网络图片缓存已清理"), {}, &clearNetworkImages},
        {QStringLiteral("清理收藏缓存失败: "), QStringLiteral("收藏缓存已清理"),
         [] { return registered<FeatureCacheClearer>(FeatureCacheClearer::favoriteWordTag); },
         [] { return clearFeatureCache(FeatureCacheClearer::favoriteWordTag); }},
        {QStringLiteral("清理排行榜缓存失败: "), QStringLiteral("排行榜缓存已清理"), {},
         [] { return LeaderboardService::instance().clearAllCache(); }},
        {QStringLiteral("清理重音查询缓存失败: "), QStringLiteral("重音查询缓存已清理"), {},
         []() -> QCoro::Task<> {
             // A local of the coroutine, so it stays alive in the frame until the awaited clearing
             // has finished.
             StressService stress;
             co_await stress.clearCache();
         }},
        {QStringLiteral("清理闯关学习缓存失败: "), QStringLiteral("闯关学习缓存已清理"), {},
         [] { return clearFeatureCache(FeatureCacheClearer::questDataTag); }},
        {QStringLiteral("刷新公告缓存失败: "), QStringLiteral("公告缓存已刷新"),
         [] { return registered<AnnouncementService>(); },
         [] { return fw::Container::instance().find<AnnouncementService>().checkUnreadAnnouncements(); }},
        {QStringLiteral("清理外部缓存目录失败: "), QStringLiteral("外部缓存目录已清理"), {}, &clearAppDirectory},
    };
    return steps;
}

} // namespace

QCoro::Task<> StudySettingsController::clearAppCache()
{
    // Counts the whole table, including steps skipped later. With 12 steps, one skipped and the
    // others successful, the toast reads 11/12.
    const int total = int(cacheSteps().size());
    studySettingsControllerLog(QStringLiteral("开始清理应用缓存"), "clearAppCache.start");
    int succeeded = 0;
    for (std::size_t i = 0; i < cacheSteps().size(); ++i) {
        // The reference stays valid across the await because the table is a static that is not
        // modified after construction.
        const CacheStep &step = cacheSteps()[i];
        std::exception_ptr error;
        try {
            if (step.available && !step.available())
                continue;
            // Both the call and the await sit inside the try, since a plain lambda can throw on
            // the call itself while a coroutine delivers its exception on the await.
            QCoro::Task<> task = step.run();
            co_await std::move(task);
            if (!step.success.isEmpty())
                LogUtils::printLog(
                    kStudySettingsControllerTag, step.success, QStringLiteral("clearAppCache.%1").arg(i + 1));
            // Reached only after the await and the log line, so a throw from either leaves the
            // count as it was.
            ++succeeded;
        } catch (...) {
            error = std::current_exception();
        }
        // Logged after the handler has been left, with the exception kept alive by `error`; the
        // loop then goes on to the next step.
        if (error)
            LogUtils::printLog(kStudySettingsControllerTag, step.failure + fw::describeException(error),
                QStringLiteral("clearAppCache.%1.error").arg(i + 1));
    }
    // Separate from the guards around the steps: it covers the final report, not the clearing
    // itself.
    try {
        const QString counted = QString::number(succeeded) + QLatin1Char('/') + QString::number(total);
        ToastUtils::showSuccess(QStringLiteral("缓存清理完成 (") + counted + QLatin1Char(')'));
        studySettingsControllerLog(QStringLiteral("应用缓存清理完成: ") + counted, "clearAppCache.done");
    } catch (...) {
        studySettingsControllerLog(
            QStringLiteral("缓存清理失败: ") + fw::describeException(std::current_exception()), "clearAppCache.error");
        ToastUtils::showError(QStringLiteral("缓存清理失败: ") + FailureText::forError(std::current_exception()));
    }
}

void StudySettingsController::registerSessionHandoffs()
{
    SessionHandoffRegistry &registry = SessionHandoffRegistry::instance();
    // Not forced: one put with the permanent mark stays (and resets itself on the sign-out).
    registry.registerDeletion<StudySettingsController>(SessionHandoffRegistry::deleteStudySettings, false);
    registry.registerStep(SessionHandoffRegistry::reloadStudySettings, [](const QString &) {
        // Looked up when the step runs, not captured at registration, so the step works with
        // whichever controller exists then. It returns false if there is none to reload.
        auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
        if (!settings)
            return false;
        settings->reloadSettingsForNewUser();
        return true;
    });
}
