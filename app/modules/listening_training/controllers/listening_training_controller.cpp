/*
 * Runs a dictation from loading the wordbooks to the closing summary. startTraining turns the
 * chosen wordbook into questions and a session, nextQuestion steps through them, and _submit has
 * the service judge each answer and stores the updated session. Pages follow the observables, so
 * the order in which these are set matters. The asynchronous methods may resume after the
 * controller is closed or deleted; those that go on to use it check a QPointer first and then
 * m_disposed. A counter, m_autoPlayQuestion, cancels delayed playback whenever the question
 * changes.
 */
#include "modules/listening_training/controllers/listening_training_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/speech_playback.h"
#include "global/services/study_settings_controller.h"
#include "global/services/tts_preload_manager.h"
#include "global/user_manager.h"
#include "modules/listening_training/services/listening_training_service.h"
#include "modules/listening_training/views/listening_summary_dialog.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QMap>

namespace {

// Registers the settings controller if nothing has done so yet. The setting is read afresh for
// every scheduled question, so a change made during a run counts from the next question on.
bool appMeaningMode()
{
    fw::Container &c = fw::Container::instance();
    StudySettingsController &settings
        = c.putOrFind<StudySettingsController>([] { return std::make_unique<StudySettingsController>(); });
    return settings.isListeningSpellingModeMeaning();
}

// A free function using only the static tag, so a coroutine can still log after its controller is
// gone.
void log(const QString &message)
{
    LogUtils::printLog(ListeningTrainingController::tag, message);
}

} // namespace

// A null service is looked up in the container and may stay null, which is why the methods that
// need it test it. The dependencies have no such tests: every empty one is filled here, and later
// code calls them unchecked.
ListeningTrainingController::ListeningTrainingController(
    ListeningTrainingService *service, Dependencies dependencies, QObject *parent)
    : OptimizedBaseController(parent),
      m_service(service ? service : fw::Container::instance().tryFind<ListeningTrainingService>()),
      m_deps(std::move(dependencies))
{
    if (!m_deps.speech)
        m_deps.speech = makeHybridSpeechPlayback();
    if (!m_deps.isMeaningMode)
        m_deps.isMeaningMode = &appMeaningMode;
    if (!m_deps.showSummary)
        m_deps.showSummary = &ListeningSummaryDialog::show;
    if (!m_deps.leavePage)
        m_deps.leavePage = [] { fw::Navigator::instance().back(); };
}

ListeningTrainingController::~ListeningTrainingController() = default;

void ListeningTrainingController::onInit()
{
    OptimizedBaseController::onInit();
    log(QStringLiteral("onInit"));
    if (auto *auth = fw::Container::instance().tryFind<AuthService>()) {
        // Signing out drops the wordbooks together with any run in progress, since both belong to
        // the user who left.
        workers.push_back(auth->isLoggedIn.subscribe(this, [this](const bool &signedIn) {
            if (signedIn)
                fw::fireAndForget(_loadUserWordbooks(), QStringLiteral("ListeningTrainingController.signIn"));
            else
                _clearTrainingData();
        }));
    }
    workers.push_back(UserManager::instance().userInfo.subscribe(this, [this](const UserInfoBean &) {
        fw::fireAndForget(_loadUserWordbooks(), QStringLiteral("ListeningTrainingController.userChanged"));
    }));
}

void ListeningTrainingController::onReady()
{
    if (m_disposed)
        return;
    fw::fireAndForget(_loadUserWordbooks(), QStringLiteral("ListeningTrainingController.onReady"));
}

void ListeningTrainingController::onClose()
{
    // Set before anything else, so that coroutines waiting on a load or on speech find it when
    // they resume and leave the observables alone.
    m_disposed = true;
    fw::fireAndForget(m_deps.speech->stop(), QStringLiteral("ListeningTrainingController.onClose"));
    log(QStringLiteral("onClose"));
    OptimizedBaseController::onClose();
}

QCoro::Task<> ListeningTrainingController::refreshWordbooks()
{
    QCoro::Task<> load = _loadUserWordbooks();
    co_await std::move(load);
}

// An exception and an empty optional both count as a failed load, which differs from a successful
// load of an empty list. After a failure the old wordbooks stay in place and only
// wordbooksLoadFailed changes.
QCoro::Task<> ListeningTrainingController::_loadUserWordbooks()
{
    if (m_disposed || !m_service)
        co_return;
    QPointer<ListeningTrainingController> self(this);
    showLoading(QStringLiteral("加载词书中..."));
    std::optional<QList<UserWordbook>> fetched;
    try {
        QCoro::Task<std::optional<QList<UserWordbook>>> call = m_service->fetchUserWordbooks();
        fetched = co_await std::move(call);
    } catch (...) {
        fetched.reset();
    }
    // `self` must be tested first: m_disposed is a member, and reading it through a deleted
    // controller would be undefined behaviour.
    if (!self || m_disposed)
        co_return;
    wordbooksLoadFailed.set(!fetched);
    if (!fetched)
        ToastUtils::showError(QStringLiteral("加载词书失败，请稍后重试"));
    else {
        const QList<UserWordbook> &books = *fetched;
        wordbooks.set(books);
        if (books.isEmpty())
            ToastUtils::showInfo(QStringLiteral("您还没有添加任何词书，请先添加词书后再进行听力训练"));
    }
    hideLoading();
}

// Empties the run and the wordbook choice, but keeps question type, data source and input mode,
// which are preferences and not user data.
void ListeningTrainingController::_clearTrainingData()
{
    wordbooks.clear();
    selectedWordbook.set(std::nullopt);
    // Makes a waiting auto-play timer see a different number and do nothing.
    ++m_autoPlayQuestion;
    currentSession.set(std::nullopt);
    currentQuestion.set(std::nullopt);
    answerStatus.set(std::nullopt);
    currentQuestionIndex.set(0);
    playCount.set(0);
    userAnswer.set(QString());
    isAnswered.set(false);
    showWordDetails.set(false);
    log(QStringLiteral("训练数据已清除"));
}

void ListeningTrainingController::selectWordbook(const UserWordbook &wordbook)
{
    selectedWordbook.set(wordbook);
}

void ListeningTrainingController::setQuestionType(ListeningQuestionType type)
{
    questionType.set(type);
}

void ListeningTrainingController::setDataSource(DataSourceType source)
{
    dataSource.set(source);
}

// Completes with true only if a session was created and its first question set. No wordbook, no
// service, an empty question list, an exception or a closed controller all give false.
QCoro::Task<bool> ListeningTrainingController::startTraining()
{
    if (!selectedWordbook()) {
        ToastUtils::showInfo(QStringLiteral("请先选择词书"));
        co_return false;
    }
    if (!m_service)
        co_return false;
    QPointer<ListeningTrainingController> self(this);
    showLoading(QStringLiteral("加载单词中..."));
    // Copied before the wait: the selection can change or be cleared by a sign-out while the
    // questions load, and the session must carry the wordbook they came from.
    const UserWordbook book = *selectedWordbook();
    // Only `review` is told apart here; `allWords` goes to the service exactly like `newWords`.
    const bool review = dataSource() == DataSourceType::review;
    bool created = false;
    bool failed = false;
    try {
        QCoro::Task<QList<ListeningQuestion>> call
            = m_service->generateQuestionsFromLearningWords(book.id, questionType(), review);
        const QList<ListeningQuestion> questions = co_await std::move(call);
        if (!self || m_disposed)
            co_return false;
        // An empty list is no error. The message names the source that had no words and suggests
        // the other one.
        if (questions.isEmpty()) {
            ToastUtils::showInfo(QStringLiteral("该词书暂无")
                + (review ? QStringLiteral("待复习单词") : QStringLiteral("每日学习单词"))
                + QStringLiteral("，请选择其他词书或切换到")
                + (review ? QStringLiteral("新学词") : QStringLiteral("复习词")) + QStringLiteral("模式"));
        } else {
            currentSession.set(m_service->createSession(book.id, book.title, questionType(), questions));
            log(QStringLiteral("开始训练: ") + currentSession()->toString());
            _startFirstQuestion();
            // Not awaited, so the first question appears without waiting for the audio.
            fw::fireAndForget(preloadAllAudios(), QStringLiteral("ListeningTrainingController.preloadAll"));
            created = true;
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return false;
    if (failed)
        ToastUtils::showError(QStringLiteral("开始训练失败，请稍后重试"));
    hideLoading();
    co_return created;
}

void ListeningTrainingController::_startFirstQuestion()
{
    // The count test guards first(), which must not be called on an empty list.
    if (!currentSession() || currentSession()->questionCount() == 0)
        return;
    currentQuestionIndex.set(0);
    currentQuestion.set(currentSession()->questions->first());
    _resetQuestionState();
    m_answerStartTime = fw::Clock::instance().now();
    _scheduleAutoPlay();
}

// Takes a new number on every call and lets the timer play only if that number is still current.
// On a new controller the first question takes 1; moving on within the delay raises the counter to
// 2 in nextQuestion and to 3 here, so the timer holding 1 stays silent.
void ListeningTrainingController::_scheduleAutoPlay()
{
    // An auto-play belongs to its question: a skip within the delay drops it.
    const quint64 question = ++m_autoPlayQuestion;
    // Tested after the increment, so that an earlier question's timer is cancelled in meaning mode
    // too.
    if (m_deps.isMeaningMode())
        return;
    fw::Clock::instance().singleShot(autoPlayDelayMs, this, [this, question] {
        if (!m_disposed && question == m_autoPlayQuestion)
            fw::fireAndForget(playAudio(), QStringLiteral("ListeningTrainingController.autoPlay"));
    });
}

// Emptying the text and asking for the focus go together, so a reset, a retry and a clear all
// leave the user ready to type.
void ListeningTrainingController::_emptyAnswer()
{
    userAnswer.set(QString());
    Q_EMIT answerFocusRequested();
}

void ListeningTrainingController::_resetQuestionState()
{
    _emptyAnswer();
    playCount.set(0);
    answerStatus.set(std::nullopt);
    isAnswered.set(false);
    showWordDetails.set(false);
}

// Stops what is playing, pauses briefly, then speaks the current question in Russian. The
// controller may vanish during each of the three waits, so each is followed by a check. Only
// speech reported as successful raises playCount, the number stored with the answer.
QCoro::Task<> ListeningTrainingController::playAudio()
{
    if (!currentQuestion() || m_disposed)
        co_return;
    QPointer<ListeningTrainingController> self(this);
    // This copy keeps the player alive until the coroutine ends, even if the controller and its
    // m_deps are destroyed in between.
    std::shared_ptr<SpeechPlayback> speech = m_deps.speech;
    // Copied because currentQuestion may be replaced or cleared during the waits.
    const QString text = currentQuestion()->text;
    bool failed = false;
    bool spoken = false;
    try {
        QCoro::Task<> stopping = speech->stop();
        co_await std::move(stopping);
        if (!self || m_disposed)
            co_return;
        co_await fw::Clock::instance().sleep(speakPauseMs);
        if (!self || m_disposed)
            co_return;
        QCoro::Task<bool> speaking = speech->speak(text, QStringLiteral("ru"), speech->rate());
        spoken = co_await std::move(speaking);
    } catch (...) {
        failed = true;
    }
    if (!self || m_disposed)
        co_return;
    if (failed)
        ToastUtils::showError(QStringLiteral("播放音频失败"));
    else if (spoken)
        playCount.set(playCount() + 1);
    else
        ToastUtils::showError(QStringLiteral("音频播放失败，请稍后重试"));
}

void ListeningTrainingController::setAnswerText(const QString &text)
{
    // Cuts by UTF-16 code units: of a pasted text of 520 units the first 500 remain.
    userAnswer.set(text.left(maxAnswerLength));
}

double ListeningTrainingController::shownAccuracy(const ListeningAnswer &answer)
{
    // A correct answer shows the likeness of the normalised texts that judged it, never the raw
    // texts' (padding and punctuation can push those to 0 %).
    if (answer.status == ListeningAnswerStatus::correct) {
        return ListeningTrainingService::_calculateSimilarity(
            ListeningTrainingService::_normalizeAnswer(answer.userAnswer),
            ListeningTrainingService::_normalizeAnswer(answer.correctAnswer));
    }
    // The raw accuracy turns negative when the answer needs more edits than the text has letters:
    // 2 letters and 5 edits give (2 - 5) / 2 = -1.5, shown as 0.
    return std::clamp(answer.accuracy(), 0.0, 1.0);
}

// Records one answer for the current question; an empty one comes from a skip. Callers must have
// checked the question, the session and the service, because all three are dereferenced here. An
// exception ends in a toast, so callers carry on normally.
void ListeningTrainingController::_submit(const QString &answer)
{
    try {
        const ListeningQuestion question = *currentQuestion();
        // Whole seconds, rounded down: 3999 ms counts as 3. Without a start time it is 0.
        const qint64 seconds
            = m_answerStartTime ? (fw::Clock::instance().nowMs() - m_answerStartTime->toMSecsSinceEpoch()) / 1000 : 0;
        const ListeningAnswer recorded
            = m_service->recordAnswer(question.id, answer, question.text, seconds, playCount());
        currentSession.set(m_service->updateSessionProgress(*currentSession(), recorded));
        // Must come before isAnswered: the page reacts to isAnswered and then reads answerStatus
        // to decide whether the error sheet is due.
        answerStatus.set(recorded.status);
        isAnswered.set(true);
        log(QStringLiteral("提交答案: ") + recorded.toString());
        if (recorded.status == ListeningAnswerStatus::incorrect)
            ToastUtils::showError(QStringLiteral("正确答案: ") + question.text, QStringLiteral("答案错误"));
        else
            ToastUtils::showSuccess(
                QStringLiteral("准确率: %1%").arg(QString::number(shownAccuracy(recorded) * 100, 'f', 1)),
                QStringLiteral("回答正确！"));
    } catch (...) {
        ToastUtils::showError(QStringLiteral("提交答案失败"));
    }
}

// An answered question is ignored, so pressing submit twice records one answer. Blank input only
// brings a warning; recording an empty answer is left to the skip.
void ListeningTrainingController::submitAnswer()
{
    if (!currentQuestion() || !currentSession() || isAnswered() || !m_service)
        return;
    const QString answer = userAnswer().trimmed();
    if (answer.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入答案"));
        return;
    }
    _submit(answer);
}

// Reopens a question that was answered wrong. The timer restarts, but playCount is kept, so the
// next attempt is recorded with the plays of the earlier one included. No auto-play is scheduled.
void ListeningTrainingController::retryAnswer()
{
    if (!canRetry())
        return;
    isAnswered.set(false);
    answerStatus.set(std::nullopt);
    _emptyAnswer();
    m_answerStartTime = fw::Clock::instance().now();
}

void ListeningTrainingController::clearAnswer()
{
    _emptyAnswer();
}

void ListeningTrainingController::skipCurrentQuestion()
{
    if (!currentSession())
        return;
    // An open question is recorded with an empty answer before moving on; one already answered was
    // recorded by its own submission and is not recorded again.
    if (!isAnswered() && currentQuestion() && m_service)
        _submit(QString());
    nextQuestion();
}

void ListeningTrainingController::nextQuestion()
{
    if (!currentSession())
        return;
    const int index = currentQuestionIndex() + 1;
    currentQuestionIndex.set(index);
    // Needed here as well as in _scheduleAutoPlay, which is not reached after the last question: a
    // pending auto-play would otherwise speak over the summary.
    ++m_autoPlayQuestion;
    // With 5 questions, moving on from index 4 gives 5, which ends the run. currentQuestion keeps
    // the last question, so the page still has something to show behind the summary.
    if (index >= currentSession()->questionCount()) {
        fw::fireAndForget(_finishTraining(), QStringLiteral("ListeningTrainingController.finish"));
        return;
    }
    currentQuestion.set(currentSession()->questions->at(index));
    _resetQuestionState();
    m_answerStartTime = fw::Clock::instance().now();
    _scheduleAutoPlay();
    // Runs after the index has moved, so it fetches the question following the one now shown.
    fw::fireAndForget(preloadNextAudio(), QStringLiteral("ListeningTrainingController.preloadNext"));
}

// The accuracy is the share of correct answers among those recorded: 3 of 4 gives 0.75 and the
// text "75.0%".
QStringList ListeningTrainingController::summaryLines(const ListeningTrainingSession &s)
{
    return { QStringLiteral("词书: ") + s.wordbookTitle, QStringLiteral("题目数量: %1").arg(s.questionCount()),
        QStringLiteral("正确数量: %1").arg(s.correctCount()),
        QStringLiteral("准确率: %1%").arg(QString::number(s.accuracy() * 100, 'f', 1)),
        QStringLiteral("平均用时: %1秒").arg(QString::number(s.averageAnswerTime(), 'f', 1)),
        QStringLiteral("总播放次数: %1").arg(s.totalPlayCount()) };
}

QCoro::Task<> ListeningTrainingController::_finishTraining()
{
    if (!currentSession())
        co_return;
    QPointer<ListeningTrainingController> self(this);
    log(QStringLiteral("训练完成: ") + currentSession()->toString());
    // The lines are built before the wait, so the dialog does not depend on the session staying in
    // place.
    QCoro::Task<std::optional<QString>> dialog = m_deps.showSummary(summaryLines(*currentSession()));
    const std::optional<QString> choice = co_await std::move(dialog);
    // Dismissing the dialog gives no choice, and the finished run stays on screen.
    if (!self || m_disposed || !choice)
        co_return;
    // Restart only clears the run. The page then shows its ended state, and a new run needs
    // another startTraining.
    if (*choice == ListeningSummaryDialog::restart)
        _resetTraining();
    else if (*choice == ListeningSummaryDialog::done)
        m_deps.leavePage();
}

// Unlike _clearTrainingData this keeps the wordbooks and the selection, so the same wordbook can
// be started again. The question index is left as it is, since _startFirstQuestion sets it to 0.
void ListeningTrainingController::_resetTraining()
{
    ++m_autoPlayQuestion;
    currentSession.set(std::nullopt);
    currentQuestion.set(std::nullopt);
    _resetQuestionState();
}

void ListeningTrainingController::toggleInputMode()
{
    inputMode.set(isSelectionMode() ? ListeningInputMode::keyboard : ListeningInputMode::selection);
}

void ListeningTrainingController::toggleWordDetails()
{
    showWordDetails.set(!showWordDetails());
}

// Touches no member after its wait. The page can therefore start it from its destructor and need
// not care how long the controller lives.
QCoro::Task<> ListeningTrainingController::stopAudio()
{
    std::shared_ptr<SpeechPlayback> speech = m_deps.speech;
    QCoro::Task<> stopping = speech->stop();
    co_await std::move(stopping);
}

QCoro::Task<> ListeningTrainingController::preloadAllAudios()
{
    if (!currentSession())
        co_return;
    auto *manager = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!manager) {
        log(QStringLiteral("预加载跳过: 无预加载服务"));
        co_return;
    }
    QList<QMap<QString, QString>> items;
    const QList<ListeningQuestion> &questions = *currentSession()->questions;
    // At most the first ten questions: a run of 25 preloads 10, a run of 4 all of them. The texts
    // are copied into `items` before the wait, so the session may be replaced meanwhile.
    for (qsizetype i = 0; i < std::min<qsizetype>(10, questions.size()); ++i)
        items.append(
            { { QStringLiteral("text"), questions[i].text }, { QStringLiteral("language"), QStringLiteral("ru") } });
    QCoro::Task<> preload = manager->preloadLearningWords(items, 3);
    co_await std::move(preload);
}

// With index 1 on screen this loads the text at index 2; on the last question it does nothing. A
// failure is only logged, because playAudio asks for the speech itself anyway.
QCoro::Task<> ListeningTrainingController::preloadNextAudio()
{
    if (!currentSession())
        co_return;
    const int next = currentQuestionIndex() + 1;
    if (next >= currentSession()->questionCount())
        co_return;
    const QString text = currentSession()->questions->at(next).text;
    std::shared_ptr<SpeechPlayback> speech = m_deps.speech;
    QCoro::Task<bool> preload = speech->preloadAudio(text, QStringLiteral("ru"), std::nullopt, speech->rate());
    const bool ok = co_await std::move(preload);
    log(QStringLiteral("预加载下一题: ") + (ok ? QStringLiteral("成功") : QStringLiteral("失败")));
}
