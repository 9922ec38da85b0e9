// Construction, start-up, disposal, the getters and the loop-playback members of a flashcard run.
#include "modules/flashcard_learning/flashcard_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/speech_playback.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"

namespace {

// Takes a flashcard page from opening to closing: it wires the controller to services found in the
// container, starts the loading of the deck, and saves judgements when the app is paused or the
// page closes. onInit leads to initLifecycle, which clears old state, starts tracking and loading,
// then follows loop playback; onClose undoes this through disposeLifecycle. The deck and index
// live in the controller and the judgements in the statistics service, so the counts are read
// through to it. The loop playback members forward to their own service, whose word index is
// copied back into currentIndex.
void flashcardControllerLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("FlashcardController"), message, {}, level);
}

} // namespace

// The services must already be in the container, since they are looked up here and held as plain
// pointers that the controller does not own. An empty callback is replaced by the app's own, so
// later code can call m_confirmSlash without testing it.
FlashcardController::FlashcardController(
    QString bookIdArg, bool sentenceMode, bool reviewMode, Dependencies dependencies, QObject *parent)
    : BaseController(parent), bookId(std::move(bookIdArg)), isSentenceMode(sentenceMode), isReviewMode(reviewMode),
      m_http(dependencies.http), m_confirmSlash(dependencies.confirmSlash ? std::move(dependencies.confirmSlash)
                                                                          : &DialogUtils::showSlashWordDialog),
      m_leaveRoute(
          dependencies.leaveRoute ? std::move(dependencies.leaveRoute) : [] { fw::Navigator::instance().back(); })
{
    fw::Container &container = fw::Container::instance();
    m_brainwashService = &container.find<FlashcardBrainwashService>();
    m_audioService = &container.find<FlashcardAudioService>();
    m_statsService = &container.find<FlashcardLearningStatsService>();
}

FlashcardController::~FlashcardController() = default;

// Loading and slashing both send this string to the server, so the two requests name the same
// mode.
QString FlashcardController::learningMode() const
{
    return isSentenceMode ? QStringLiteral("combined") : QStringLiteral("flashcard");
}

void FlashcardController::onInit()
{
    BaseController::onInit();
    initLifecycle();
}

void FlashcardController::onClose()
{
    disposeLifecycle();
    BaseController::onClose();
}

void FlashcardController::initLifecycle()
{
    flashcardControllerLog(QStringLiteral("控制器初始化开始，词书ID: ") + bookId);
    if (AppLifecycleService *lifecycle = AppLifecycleService::to()) {
        m_lifecycleWorker = lifecycle->lifecycleState.subscribe(
            this, [this](const AppLifecycleState &state) { didChangeAppLifecycleState(state); });
    }
    // Clearing comes before the load: the statistics service comes from the container and could
    // still hold judgements, and a deck filled by the load must not be wiped afterwards.
    _clearAllData();
    try {
        // Tracking is an extra: if the tracker cannot be registered or started, the failure is
        // logged and the cards still load.
        fw::Container &container = fw::Container::instance();
        container.put<LearningProgressTracker>(std::make_unique<LearningProgressTracker>(m_http));
        container.find<LearningProgressTracker>().startTracking();
    } catch (const std::exception &e) {
        flashcardControllerLog(QStringLiteral("启动学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    fw::fireAndForget(_loadFlashcards(), QStringLiteral("FlashcardController._loadFlashcards"));
    _installBrainwashWorkers();
}

void FlashcardController::_clearAllData()
{
    flashcards.clear();
    words.clear();
    currentIndex.set(0);
    isCompleted.set(false);
    m_statsService->resetStats();
    isPracticeReview.set(false);
}

void FlashcardController::_installBrainwashWorkers()
{
    FlashcardBrainwashService &b = *m_brainwashService;
    // Loop playback drives the shown card through this worker. Changes made while the mode is off
    // are dropped, and so is an index outside the deck: with five cards, 0 to 4 move the card and
    // 5 does not.
    _brainwashIndexWorker = b.currentWordIndex.subscribe(this, [this](int i) {
        if (m_brainwashService->isBrainwashMode() && i >= 0 && i < flashcards.size())
            currentIndex.set(i);
    });
    // Catches up when the mode turns on after the service has set its word index, a change the
    // worker above ignored because the mode was still off.
    _brainwashModeWorker = b.isBrainwashMode.subscribe(this, [this](bool on) {
        const int i = m_brainwashService->currentWordIndex();
        if (on && i >= 0 && i < flashcards.size())
            currentIndex.set(i);
    });
}

void FlashcardController::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::paused)
        _saveOnAppBackground();
    else
        flashcardControllerLog(appLifecycleNote(state));
}

void FlashcardController::_saveOnAppBackground()
{
    const bool practice = isPracticeReview();
    // The argument is true in an ordinary run and false in practice, the same split that
    // _startSave makes, so the check and the save look at the same records.
    if (m_statsService->dueCount(!practice) == 0) {
        flashcardControllerLog(practice ? QStringLiteral("练习复习模式：跳过保存学习记录（应用进入后台）")
                                        : QStringLiteral("无学习记录，跳过保存（应用进入后台）"));
        return;
    }
    flashcardControllerLog(QStringLiteral("应用进入后台，保存学习记录: 已掌握 %1, 未掌握 %2")
                               .arg(m_statsService->masteredWordIds.size())
                               .arg(m_statsService->unmasteredWordIds.size()));
    _startSave(QStringLiteral("后台保存学习记录失败"));
}

// Returns without waiting for the save, whose errors can be reported only under the label passed
// in. Callers check dueCount first, since nothing here tests whether there is anything to save.
void FlashcardController::_startSave(const QString &where)
{
    if (isPracticeReview())
        fw::fireAndForget(m_statsService->saveSetAside(isReviewMode, isSentenceMode, bookId), where);
    else
        fw::fireAndForget(m_statsService->saveLearningRecord(isReviewMode, isSentenceMode, bookId), where);
}

void FlashcardController::disposeLifecycle()
{
    // Set before anything else because the object can outlive its page: coroutines waiting on a
    // dialog or the server test this flag when they resume and give up instead of changing a
    // closed run.
    m_closed = true;
    m_lifecycleWorker.dispose();
    try {
        fw::Container &container = fw::Container::instance();
        // The tracker is looked up with tryFind because its start may have failed, and it is
        // stopped before it is removed from the container.
        if (LearningProgressTracker *tracker = container.tryFind<LearningProgressTracker>())
            tracker->stopTracking();
        container.remove<LearningProgressTracker>({}, true);
    } catch (const std::exception &e) {
        flashcardControllerLog(QStringLiteral("停止学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    _cancelPendingAudioTimer();
    if (m_brainwashService->isBrainwashMode())
        m_brainwashService->stopBrainwash();
    if (std::shared_ptr<SpeechPlayback> speech = m_audioService->speech())
        fw::fireAndForget(speech->stop(), QStringLiteral("FlashcardController.onClose"));
    // Practice judgements are not saved. What an earlier pass left unsaved still is, which is why
    // this branch can start a save right after logging that it skips one.
    if (isPracticeReview()) {
        flashcardControllerLog(QStringLiteral("练习复习模式：跳过保存学习记录（页面退出）"));
        if (m_statsService->dueCount(false) > 0)
            _startSave(QStringLiteral("FlashcardController.onClose"));
    } else if (m_statsService->dueCount(true) > 0) {
        // Completion affects only the log line; a finished run with records still due is saved as
        // well.
        if (!isCompleted())
            flashcardControllerLog(QStringLiteral("页面退出时保存学习记录"));
        _startSave(QStringLiteral("FlashcardController.onClose"));
    }
    _brainwashIndexWorker.dispose();
    _brainwashModeWorker.dispose();
}

// Returns a copy, so a caller such as slashCurrentWord can keep the card across a wait while the
// deck changes. An empty deck or an index outside it gives nullopt.
std::optional<FlashcardData> FlashcardController::currentFlashcard() const
{
    const int i = currentIndex();
    if (flashcards.isEmpty() || i < 0 || i >= flashcards.size())
        return std::nullopt;
    return flashcards.value().at(i);
}

// Counts the shown card as reached: with four cards, index 0 gives 0.25 and index 3 gives 1.0. An
// empty deck gives 0.0 and avoids dividing by zero.
double FlashcardController::progress() const
{
    return flashcards.isEmpty() ? 0.0 : double(currentIndex() + 1) / double(flashcards.size());
}

double FlashcardController::accuracyRate() const
{
    return m_statsService->accuracyRate();
}

int FlashcardController::masteredCount() const
{
    return m_statsService->masteredCount();
}

int FlashcardController::unmasteredCount() const
{
    return int(m_statsService->unmasteredWordIds.size());
}

bool FlashcardController::isBrainwashMode() const
{
    return m_brainwashService->isBrainwashMode();
}

bool FlashcardController::isBrainwashPaused() const
{
    return m_brainwashService->isPaused();
}

int FlashcardController::brainwashRepeatCount() const
{
    return m_brainwashService->repeatCount();
}

// Writes straight to the service's observable; no range is checked here.
void FlashcardController::setBrainwashRepeatCount(int count)
{
    m_brainwashService->repeatCount.set(count);
}

double FlashcardController::brainwashPlaybackSpeed() const
{
    return m_brainwashService->playbackSpeed();
}

void FlashcardController::setBrainwashPlaybackSpeed(double speed)
{
    m_brainwashService->playbackSpeed.set(speed);
}

int FlashcardController::brainwashSelectedCount() const
{
    return m_brainwashService->selectedCount();
}

int FlashcardController::brainwashCurrentRepeat() const
{
    return m_brainwashService->currentRepeatIndex();
}

int FlashcardController::brainwashCurrentWordIndex() const
{
    return m_brainwashService->currentWordIndex();
}

bool FlashcardController::brainwashIsPlayingReroror() const
{
    return m_brainwashService->isPlayingReroror();
}

// The selection is kept by the service as positions in the deck, so the current deck size goes
// along with both reading and writing it.
QSet<int> FlashcardController::getBrainwashSelectedIndices() const
{
    return m_brainwashService->getSelectedIndices(int(flashcards.size()));
}

void FlashcardController::setBrainwashSelectedIndices(const QSet<int> &set)
{
    m_brainwashService->setSelectedIndices(int(flashcards.size()), set);
}

// The set is taken by value because a coroutine may resume after the caller's own set is gone.
QCoro::Task<> FlashcardController::startBrainwash(QSet<int> set)
{
    QCoro::Task<> starting = m_brainwashService->startBrainwash(flashcards.value(), isSentenceMode, std::move(set));
    co_await std::move(starting);
}

QCoro::Task<> FlashcardController::pauseBrainwash()
{
    QCoro::Task<> pausing = m_brainwashService->pauseBrainwash();
    co_await std::move(pausing);
}

QCoro::Task<> FlashcardController::resumeBrainwash()
{
    QCoro::Task<> resuming = m_brainwashService->resumeBrainwash();
    co_await std::move(resuming);
}

// A plain call, unlike pausing and resuming, so a caller has nothing to await.
void FlashcardController::stopBrainwash()
{
    m_brainwashService->stopBrainwash();
}

QVariantMap FlashcardController::getBrainwashStatus() const
{
    return m_brainwashService->getBackgroundPlaybackInfo();
}
