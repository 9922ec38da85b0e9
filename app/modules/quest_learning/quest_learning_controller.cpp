/*
 * Runs one visit of a level as a small state machine over currentMode: "knowledge" up to the last
 * point, "test" up to the last question, then "result", from where the learner can retry or
 * restart. onInit unpacks the level, shuffles a private copy of its questions and makes one empty
 * answer slot for each. selectAnswer fills the current slot and nextQuestion moves on. Statistics
 * are recounted from the slots on demand, so questions and userAnswers must stay in step by index.
 */
#include "modules/quest_learning/quest_learning_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/speech_playback.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "modules/quest_learning/services/quest_shuffle.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/effects/effect_random.h"

#include <QPointer>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

const QString kLearningTag = QStringLiteral("QuestLearningController");

void learningLog(const QString &message)
{
    LogUtils::printLog(kLearningTag, message);
}

} // namespace

Json QuestStats::toJson() const
{
    Json out = Json::object();
    out["correctCount"] = correctCount;
    out["totalCount"] = totalCount;
    out["accuracy"] = accuracy;
    out["score"] = score;
    return out;
}

// A null random source is replaced here, so the shuffles can dereference m_random without a test.
QuestLearningController::QuestLearningController(QVariant arguments, std::shared_ptr<SpeechPlayback> speech,
                                                 std::shared_ptr<EffectRandom> random, QObject *parent)
    : BaseController(parent), m_arguments(std::move(arguments)),
      m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback()),
      m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

QuestLearningController::~QuestLearningController() = default;

void QuestLearningController::onInit()
{
    BaseController::onInit();
    _initData();
}

// A failure is logged and goes no further. With a bad argument currentLevel stays null and
// questions stays empty, which is why the other methods test for both.
void QuestLearningController::_initData()
{
    try {
        const QVariantMap map = m_arguments.toMap();
        if (!map.contains(QStringLiteral("level")))
            throw std::invalid_argument("no \"level\" argument");
        const QVariant level = map.value(QStringLiteral("level"));
        // Two separate cases are refused: a value of another type, and a level pointer of the
        // right type that is null.
        if (!level.canConvert<QuestLevelPtr>() || !level.value<QuestLevelPtr>())
            throw std::invalid_argument("the \"level\" argument is not a level");
        currentLevel = level.value<QuestLevelPtr>();
        progressService = &QuestProgressService::ensureRegistered();
        progressService->markLevelAsVisited(currentLevel->levelId);
        // The level record is shared with the map, so the shuffle works on a copy and leaves the
        // course's own order alone.
        QList<QuestionModel> copy = currentLevel->questions;
        questShuffle(copy, *m_random);
        questions.set(std::move(copy));
        // Must follow questions.set, because the number of slots is taken from the new list.
        _clearAnswers();
        learningLog(QStringLiteral("关卡初始化完成: ") + currentLevel->levelName);
    } catch (...) {
        LogUtils::printErrorStack(QStringLiteral("初始化关卡失败: ") + fw::describeException(std::current_exception()), {},
                                  QStringLiteral("QuestLearningController._initData"));
    }
}

// Gives a pointer into the level's own list, valid only while the level lives and that list is
// unchanged. Null means no level or an index out of range.
const KnowledgePointModel *QuestLearningController::currentKnowledge() const
{
    if (!currentLevel)
        return nullptr;
    const int i = currentKnowledgeIndex();
    if (i < 0 || i >= currentLevel->knowledgePoints.size())
        return nullptr;
    return &currentLevel->knowledgePoints[i];
}

// The index counts from 0 and the progress from 1: on the third of five points it is (2 + 1) / 5 =
// 0.6.
double QuestLearningController::knowledgeProgress() const
{
    const qsizetype n = currentLevel ? currentLevel->knowledgePoints.size() : 0;
    if (n == 0)
        return 0.0;
    return double(currentKnowledgeIndex() + 1) / double(n);
}

// With three points, indexes 0 and 1 move on and index 2 starts the test. Without points n - 1 is
// -1, as the size is signed, so the first call goes straight to the test.
void QuestLearningController::nextKnowledge()
{
    const qsizetype n = currentLevel ? currentLevel->knowledgePoints.size() : 0;
    if (currentKnowledgeIndex() < n - 1)
        currentKnowledgeIndex.set(currentKnowledgeIndex() + 1);
    else
        startTest();
}

void QuestLearningController::previousKnowledge()
{
    if (currentKnowledgeIndex() > 0)
        currentKnowledgeIndex.set(currentKnowledgeIndex() - 1);
}

// The index is reset before the mode, so whatever reacts to the mode change already finds the
// first question. Answers are not touched: _initData and restartLearning clear them before a run
// gets here.
void QuestLearningController::startTest()
{
    currentQuestionIndex.set(0);
    currentMode.set(QStringLiteral("test"));
    learningLog(QStringLiteral("开始测试阶段"));
}

// The pointer leads into the observable list, so it must not be kept across a reshuffle, which can
// put another question in that place.
const QuestionModel *QuestLearningController::currentQuestion() const
{
    const int i = currentQuestionIndex();
    if (i < 0 || i >= questions.size())
        return nullptr;
    return &questions()[i];
}

double QuestLearningController::testProgress() const
{
    if (questions.isEmpty())
        return 0.0;
    return double(currentQuestionIndex() + 1) / double(questions.size());
}

// Only the first answer to a question counts; later calls are ignored until nextQuestion lowers
// isAnswered.
void QuestLearningController::selectAnswer(const QString &answer)
{
    const QuestionModel *question = currentQuestion();
    if (isAnswered() || !question)
        return;
    // Index, verdict and expected text are taken before the update, so nothing after it depends on
    // the question pointer.
    const int i = currentQuestionIndex();
    const bool correct = answer == question->correctAnswer;
    const QString expected = question->correctAnswer;
    userAnswers.update([&](QList<std::optional<QString>> &answers) {
        // Pads a short list so that slot i exists: with two slots and i = 4, three empty ones are
        // added.
        while (answers.size() <= i)
            answers.append(std::nullopt);
        answers[i] = answer;
    });
    // The verdict goes first, so an observer woken by isAnswered reads the result of this answer
    // and not the previous one.
    isAnswerCorrect.set(correct);
    isAnswered.set(true);
    learningLog(QStringLiteral("用户选择答案: ") + answer + QStringLiteral(", 正确答案: ") + expected
        + QStringLiteral(", 结果: ") + (correct ? QStringLiteral("正确") : QStringLiteral("错误")));
}

// Both flags are lowered before the move, so the next question starts open for an answer. On the
// last question, or with no questions, this ends the test.
void QuestLearningController::nextQuestion()
{
    isAnswered.set(false);
    isAnswerCorrect.set(false);
    if (currentQuestionIndex() < questions.size() - 1)
        currentQuestionIndex.set(currentQuestionIndex() + 1);
    else
        showResult();
}

// Compares every slot with the question at the same index instead of keeping a running count. A
// skipped question counts as wrong, because the total covers all questions.
QuestStats QuestLearningController::calculateStats() const
{
    QuestStats stats;
    stats.totalCount = int(questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const std::optional<QString> answer = i < userAnswers.size() ? userAnswers()[i] : std::nullopt;
        if (answer && *answer == questions()[i].correctAnswer)
            ++stats.correctCount;
    }
    // A test without questions scores 0 rather than dividing by zero.
    const double percent = stats.totalCount > 0 ? double(stats.correctCount) / stats.totalCount * 100.0 : 0.0;
    // Two right out of three give 66.67, which becomes 67 for both accuracy and score.
    stats.accuracy = int(std::round(percent));
    stats.score = stats.accuracy;
    return stats;
}

// The limit is inclusive and is compared with the rounded percentage: two of three right, rounded
// to 67, passes a requirement of 67. Without a level nothing passes.
bool QuestLearningController::isPassed() const
{
    return currentLevel && calculateStats().accuracy >= currentLevel->requiredAccuracy;
}

// The statistics are taken once, so the stored score, the message and the log agree. Every call
// that ends in a pass reports to the progress service again, so this should run once for each
// finished test.
void QuestLearningController::showResult()
{
    currentMode.set(QStringLiteral("result"));
    const QuestStats stats = calculateStats();
    const bool passed = currentLevel && stats.accuracy >= currentLevel->requiredAccuracy;
    if (passed) {
        if (progressService)
            progressService->completeLevel(currentLevel->levelId, stats.score, stats.correctCount, stats.totalCount);
        ToastUtils::showSuccess(QStringLiteral("恭喜通过！解锁下一关！"));
    } else {
        ToastUtils::showInfo(QStringLiteral("再接再厉，继续加油！"));
    }
    learningLog(QStringLiteral("测试完成 - 得分: %1, 正确率: %2%, 通过: %3")
            .arg(stats.score)
            .arg(stats.accuracy)
            .arg(passed ? QStringLiteral("true") : QStringLiteral("false")));
}

// Answers are tied to questions by index only, so a reshuffle must go with a clearing: an old
// answer left in slot 0 would be judged against whichever question lands there.
void QuestLearningController::retryTest()
{
    currentMode.set(QStringLiteral("test"));
    currentQuestionIndex.set(0);
    _clearAnswers();
    isAnswered.set(false);
    isAnswerCorrect.set(false);
    _shuffleQuestions();
}

// Does what retryTest does and also rewinds the knowledge points. The mode changes last, when all
// the other state is back at the start.
void QuestLearningController::restartLearning()
{
    currentKnowledgeIndex.set(0);
    currentQuestionIndex.set(0);
    _clearAnswers();
    isAnswered.set(false);
    isAnswerCorrect.set(false);
    _shuffleQuestions();
    currentMode.set(QStringLiteral("knowledge"));
}

void QuestLearningController::_shuffleQuestions()
{
    questions.update([this](QList<QuestionModel> &list) { questShuffle(list, *m_random); });
}

void QuestLearningController::_clearAnswers()
{
    userAnswers.set(QList<std::optional<QString>>(questions.size(), std::nullopt));
}

// Takes the text by value, because the coroutine can outlive the caller's string. isPlaying goes
// up before the speech starts and is lowered by _holdPlaying.
QCoro::Task<> QuestLearningController::playAudio(std::optional<QString> text)
{
    if (!text || text->isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("暂无内容"));
        co_return;
    }
    // The controller can be destroyed while the coroutine waits, so self is tested before any
    // member is used again. The local speech pointer keeps the player alive until speak has
    // finished.
    QPointer<QuestLearningController> self(this);
    isPlaying.set(true);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    bool spoken = false;
    // The handler only notes the failure: self has to be tested before the error is reported, and
    // co_await is not allowed inside a catch block.
    bool raised = false;
    QString error;
    try {
        spoken = co_await speech->speak(*text, QStringLiteral("ru"), std::nullopt);
    } catch (...) {
        raised = true;
        error = fw::describeException(std::current_exception());
    }
    if (!self)
        co_return;
    if (raised) {
        learningLog(QStringLiteral("播放音频失败: ") + error);
        ToastUtils::showError(QStringLiteral("播放失败"));
    } else {
        if (!spoken)
            ToastUtils::showError(QStringLiteral("播放失败"));
        learningLog(QStringLiteral("播放俄语: ") + *text);
    }
    co_await _holdPlaying();
}

// Keeps isPlaying up for another 500 ms after the speech call has ended, whether it succeeded or
// failed.
QCoro::Task<> QuestLearningController::_holdPlaying()
{
    QPointer<QuestLearningController> self(this);
    co_await fw::Clock::instance().sleep(playingHoldMs);
    // The page may have closed meanwhile: a closed controller keeps still.
    if (!self || closed())
        co_return;
    isPlaying.set(false);
}
