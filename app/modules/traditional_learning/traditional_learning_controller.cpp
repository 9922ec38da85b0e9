// Construction, loading, the lifecycle and the read-only views of the traditional run.
#include "modules/traditional_learning/traditional_learning_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/global.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/tts_preferences.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "modules/traditional_learning/services/traditional_learning_audio_preloader.h"
#include "modules/traditional_learning/services/traditional_learning_audio_service.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "modules/traditional_learning/services/traditional_learning_fast_switch_manager.h"
#include "modules/traditional_learning/services/traditional_learning_sentence_service.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "widgets/effects/effect_random.h"

namespace {

void traditionalControllerLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("TraditionalLearningController"), message, {}, level);
}

// Stands in when the dependencies bring no autoPlay. It is handed on as a function, so the stored
// setting is read when asked for and not fixed at construction.
bool traditionalAppAutoPlay()
{
    return ttsprefs::readBool(QStringLiteral("hybrid_tts_auto_play"), true);
}

// Runs the data service's load and hands its answer on; the controller may have stopped waiting.
QCoro::Task<> traditionalLoadInto(QPointer<TraditionalLearningDataService> data, std::optional<QString> bookId,
    int goal, fw::Completion<bool> outcome)
{
    // Stays false when the service is already gone; the outcome is completed even then, so the
    // waiting side is released.
    bool loaded = false;
    if (data) {
        QCoro::Task<bool> load = data->loadLearningWords(bookId, goal);
        loaded = co_await std::move(load);
    }
    outcome.complete(loaded);
}

} // namespace

// Empty dependencies are replaced in the initializer list, so the services created in the body get
// a usable speech player and random source. Both are shared: the controller and its services use
// the same instances. The four services are QObject children of the controller and die with it.
TraditionalLearningController::TraditionalLearningController(
    std::optional<QString> bookIdArg, bool review, int dailyGoal, Dependencies dependencies, QObject *parent)
    : BaseController(parent), learningGoal(dailyGoal), bookId(std::move(bookIdArg)),
      m_speech(dependencies.speech ? std::move(dependencies.speech) : makeHybridSpeechPlayback()),
      m_random(dependencies.random ? std::move(dependencies.random) : std::make_shared<EffectRandom>()),
      m_http(dependencies.http), m_confirmSlash(dependencies.confirmSlash ? std::move(dependencies.confirmSlash)
                                                                          : &DialogUtils::showSlashWordDialog),
      m_leaveRoute(
          dependencies.leaveRoute ? std::move(dependencies.leaveRoute) : [] { fw::Navigator::instance().back(); })
{
    std::function<bool()> autoPlay = dependencies.autoPlay ? std::move(dependencies.autoPlay) : &traditionalAppAutoPlay;
    m_audioService = new TraditionalLearningAudioService(m_speech, std::move(autoPlay), this);
    m_dataService = new TraditionalLearningDataService(m_http, m_random, this);
    m_sentenceService = new TraditionalLearningSentenceService(m_speech, m_random, this);
    m_fastSwitchManager = new TraditionalLearningFastSwitchManager(m_audioService, this);
    m_audioPreloader = std::make_unique<TraditionalLearningAudioPreloader>(m_speech);
    // Review mode is kept in the data service alone; the controller's isReviewMode() reads it back
    // from there.
    m_dataService->isReviewMode.set(review);
}

// Defined here because destroying the unique_ptr to the audio preloader needs its complete type,
// which the header only forward-declares.
TraditionalLearningController::~TraditionalLearningController() = default;

// This and the next three accessors hand out references to state owned by the child services, so a
// caller must not keep them beyond the controller's life.
const fw::Observable<bool> &TraditionalLearningController::isReviewMode() const
{
    return m_dataService->isReviewMode;
}

const fw::ObservableList<LearningWordData> &TraditionalLearningController::learningWords() const
{
    return m_dataService->learningWords;
}

const fw::Observable<bool> &TraditionalLearningController::showSentenceReconstruction() const
{
    return m_sentenceService->showSentenceReconstruction;
}

const fw::Observable<std::optional<SentenceReconstructionData>> &
TraditionalLearningController::currentSentenceData() const
{
    return m_sentenceService->currentSentenceData;
}

// Gives nothing when the index is out of range, which includes the time before loading: index 0
// with an empty list.
std::optional<LearningQuestion> TraditionalLearningController::currentQuestion() const
{
    const int index = currentQuestionIndex.value();
    if (index < 0 || index >= questions.size())
        return std::nullopt;
    return questions.value().at(index);
}

// Clears the run's data, starts progress tracking and then begins the load without waiting for it.
// Tracking is optional: a failure there is logged and the words still load.
void TraditionalLearningController::onInit()
{
    BaseController::onInit();
    if (AppLifecycleService *lifecycle = AppLifecycleService::to()) {
        m_lifecycleWorker = lifecycle->lifecycleState.subscribe(
            this, [this](const AppLifecycleState &state) { didChangeAppLifecycleState(state); });
    }
    traditionalControllerLog(QStringLiteral("控制器初始化开始，词书ID: ") + bookId.value_or(QStringLiteral("null")));
    m_dataService->clearAllData();
    m_dataService->isPracticeReview.set(false);
    // Review does not use the daily goal passed in. This value goes to the load as the goal, and a
    // successful load then overwrites it with the number of questions.
    if (m_dataService->isReviewMode.value())
        learningGoal = 9999;
    try {
        fw::Container &container = fw::Container::instance();
        // The container takes ownership of the tracker; onClose stops and removes it, also when no
        // book was given and no load started.
        container.put<LearningProgressTracker>(std::make_unique<LearningProgressTracker>(m_http));
        container.find<LearningProgressTracker>().startTracking();
    } catch (const std::exception &e) {
        traditionalControllerLog(
            QStringLiteral("启动学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    if (!bookId) {
        traditionalControllerLog(QStringLiteral("词书ID为空，无法加载学习内容"), LogLevel::warn);
        return;
    }
    fw::fireAndForget(_loadLearningWords(), QStringLiteral("TraditionalLearningController._loadLearningWords"));
}

// Waits for whichever comes first, the data service's answer or the time limit, and then publishes
// either the questions or a reason for the empty page. isLoading doubles as the guard against a
// second load running alongside.
QCoro::Task<> TraditionalLearningController::_loadLearningWords()
{
    if (isLoading.value())
        co_return;
    isLoading.set(true);
    emptyReason.set(std::nullopt);
    // The controller can be destroyed while the coroutine is suspended, so members may be touched
    // after the wait only once this pointer has been checked.
    QPointer<TraditionalLearningController> self(this);
    try {
        // Shared by the load and the timer. The load runs in its own coroutine, so the wait can
        // end while the load is still going.
        fw::Completion<bool> outcome;
        fw::fireAndForget(
            traditionalLoadInto(QPointer<TraditionalLearningDataService>(m_dataService), bookId, learningGoal, outcome),
            QStringLiteral("TraditionalLearningController.loadLearningWords"));
        // A load still running after the limit counts as failed; it runs on, and its late words
        // do not replace the empty state.
        fw::Clock::instance().singleShot(loadTimeoutMs, this, [outcome]() mutable {
            // True only if the timer settled the outcome, so a load that finished in time logs no
            // timeout.
            if (outcome.complete(false))
                traditionalControllerLog(QStringLiteral("加载学习单词超时"), LogLevel::warn);
        });
        auto waiting = outcome.awaiter();
        const bool loaded = co_await waiting;
        // A closed controller may still exist for a while; m_closed keeps a late answer from
        // filling it again.
        if (!self || m_closed)
            co_return;
        if (loaded) {
            emptyReason.set(std::nullopt);
            // The questions must be in place first: the goal is their count and _autoPlayQuestion
            // looks the first one up. With a goal of 20 and 12 questions, learningGoal becomes 12.
            questions.set(m_dataService->convertWordsToQuestions());
            learningGoal = int(questions.size());
            fw::fireAndForget(_preloadFirstFewWordsDuringLoading(),
                QStringLiteral("TraditionalLearningController._preloadFirstFewWordsDuringLoading"));
            _autoPlayQuestion(0);
        } else if (m_dataService->isDailyGoalCompleted.value()) {
            // The flags are tested in a fixed order, so a reached daily goal wins if several are
            // set. A failure or timeout with none of them set ends as unknown.
            emptyReason.set(LearningEmptyReason::dailyGoalCompleted);
        } else if (m_dataService->isNoReviewContent.value()) {
            emptyReason.set(LearningEmptyReason::noReviewContent);
        } else if (m_dataService->isNoLearningContent.value()) {
            emptyReason.set(LearningEmptyReason::noLearningContent);
        } else {
            emptyReason.set(LearningEmptyReason::unknown);
        }
    } catch (const std::exception &e) {
        traditionalControllerLog(QStringLiteral("加载学习单词异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    // Reached after success, an empty result and a caught exception alike, so the page does not
    // stay in its loading state after an error.
    if (self)
        isLoading.set(false);
}

// Requests audio for the first two words and their example sentences without awaiting any of it,
// so the first question is not held up. A run of one word simply yields one entry.
QCoro::Task<> TraditionalLearningController::_preloadFirstFewWordsDuringLoading()
{
    const QList<LearningWordData> words = m_dataService->learningWords.value().mid(0, 2);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    if (!speech)
        co_return;
    // Read once, so all these requests use the same rate.
    const std::optional<double> rate = speech->rate();
    for (const LearningWordData &w : words) {
        fw::fireAndForget(
            speech->preloadAudio(w.word(), TraditionalLearningDataService::languageOf(w.word()), std::nullopt, rate),
            QStringLiteral("TraditionalLearningController.preload"));
        // The word's language is detected from its text, while the example sentence is always
        // requested as Russian.
        if (w.exampleSentence() && !w.exampleSentence()->isEmpty())
            fw::fireAndForget(speech->preloadAudio(*w.exampleSentence(), QStringLiteral("ru"), std::nullopt, rate),
                QStringLiteral("TraditionalLearningController.preload"));
    }
}

// The index must be valid both for the questions and for the word list, which are separate lists;
// otherwise nothing is spoken.
void TraditionalLearningController::_autoPlayQuestion(int index)
{
    if (index < 0 || index >= questions.size() || !m_dataService->getCurrentWordData(index))
        return;
    const LearningQuestion &q = questions.value().at(index);
    fw::fireAndForget(m_audioService->autoPlayWord(q.spokenWord(), q.spokenLanguage()),
        QStringLiteral("TraditionalLearningController.autoPlayWord"));
}

void TraditionalLearningController::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::paused)
        _saveOnAppBackground();
    else
        traditionalControllerLog(appLifecycleNote(state));
}

// The count decides, not the mode: first-pass answers still unsent are uploaded even during a
// practice pass. Answers confirmed or already under way are not counted, so with 6 confirmed and 4
// in flight out of 10, the result is 0 and no second upload starts.
void TraditionalLearningController::_saveOnAppBackground()
{
    const int due = m_dataService->pendingUploadCount();
    if (due == 0) {
        traditionalControllerLog(m_dataService->isPracticeReview.value()
                ? QStringLiteral("练习复习模式：跳过保存学习记录（应用进入后台）")
                : QStringLiteral("无答题记录，跳过保存（应用进入后台）"));
        return;
    }
    traditionalControllerLog(
        QStringLiteral("应用进入后台，自动保存学习记录（") + QString::number(due) + QStringLiteral(" 个单词）"));
    _startUpload(QStringLiteral("后台保存学习记录失败"));
}

// Does not wait and ignores the result. It may be called with nothing due, since the data service
// picks out what still has to be sent; `where` only labels the task.
void TraditionalLearningController::_startUpload(const QString &where)
{
    fw::fireAndForget(m_dataService->saveLearningRecords(bookId), where);
}

// Leaves at once instead of waiting for the server. If onClose follows while the upload runs, its
// answers no longer count as pending and are not sent twice.
void TraditionalLearningController::backAndSaveRecords()
{
    _startUpload(QStringLiteral("学习记录保存失败"));
    if (m_leaveRoute)
        m_leaveRoute();
}

// The order matters: coroutines are told to stop first, unsent answers are uploaded while the data
// service still has them, and the data is cleared near the end.
void TraditionalLearningController::onClose()
{
    traditionalControllerLog(QStringLiteral("控制器开始销毁，清理资源"));
    m_closed = true;
    if (!m_lifecycleWorker.isDisposed())
        m_lifecycleWorker.dispose();
    try {
        fw::Container &container = fw::Container::instance();
        // Looked up without requiring it, because starting the tracker in onInit may have failed.
        if (LearningProgressTracker *tracker = container.tryFind<LearningProgressTracker>())
            tracker->stopTracking();
        container.remove<LearningProgressTracker>({}, true);
    } catch (const std::exception &e) {
        traditionalControllerLog(
            QStringLiteral("停止学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    m_fastSwitchManager->dispose();
    ++m_nextTimerGeneration;
    stopResultPageIndexListener();
    if (m_dataService->pendingUploadCount() > 0) {
        traditionalControllerLog(QStringLiteral("页面退出时保存学习记录"));
        // The upload holds its own state, so it finishes after the controller is gone.
        _startUpload(QStringLiteral("TraditionalLearningController.onClose"));
    }
    if (m_speech)
        fw::fireAndForget(m_speech->stop(), QStringLiteral("TraditionalLearningController.onClose"));
    m_audioService->dispose();
    // Discards a continuation still waiting for the sentence exercise to close, so it cannot call
    // back into the closed controller.
    m_sentenceService->dispose();
    m_dataService->clearAllData();
    traditionalControllerLog(QStringLiteral("控制器已清理"));
    BaseController::onClose();
}

// Sets the shared flag found under its tag; when none is registered, nothing happens. Being
// static, it needs no live controller, and a failure is only logged so that the caller can carry
// on.
void TraditionalLearningController::_raiseLearningCompleted()
{
    try {
        fw::Container &container = fw::Container::instance();
        if (auto *flag = container.tryFind<fw::Observable<bool>>(Global::learningCompletedTag))
            flag->set(true);
    } catch (const std::exception &e) {
        traditionalControllerLog(
            QStringLiteral("发送学习完成事件失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
}
