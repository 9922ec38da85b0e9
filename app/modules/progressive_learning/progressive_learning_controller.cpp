/*
 * Wires up the run's services and helpers, looks up the current group and word, and guards work
 * that finishes late. Construction loads no words; that starts in onInit(). Two counters do the
 * guarding: the session step tells whether a delayed call still belongs to the present session,
 * and the processing token tells which hold on the busy flag is the latest.
 */
#include "modules/progressive_learning/progressive_learning_controller.h"

#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/learning_goal_service.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/tts_preferences.h"
#include "global/user_manager.h"
#include "modules/learning_run/services/distractor_generator_service.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

namespace {

void progressiveControllerLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningController"), message);
}

// The speech settings keep auto-play in this preference; read at each use, so a change applies.
bool progressiveAppAutoPlay()
{
    return ttsprefs::readBool(QStringLiteral("hybrid_tts_auto_play"), true);
}

} // namespace

ProgressiveLearningController::ProgressiveLearningController(
    bool review, QString bookId, Dependencies dependencies, QObject *parent)
    : BaseController(parent), vocabularyBookId(std::move(bookId)),
      m_speech(dependencies.speech ? std::move(dependencies.speech) : makeHybridSpeechPlayback()),
      m_random(dependencies.random ? std::move(dependencies.random) : std::make_shared<EffectRandom>()),
      m_http(dependencies.http), m_confirmSlash(dependencies.confirmSlash ? std::move(dependencies.confirmSlash)
                                                                          : &DialogUtils::showSlashWordDialog)
{
    std::function<bool()> autoPlay = dependencies.autoPlay ? std::move(dependencies.autoPlay) : &progressiveAppAutoPlay;
    // The services and helpers share one speech object and one random source, so a source passed
    // in by the caller drives the shuffles of all of them. Those created with this as parent are
    // deleted by Qt; the data service is held by a unique_ptr instead.
    m_audioService = new ProgressiveLearningAudioService(m_speech, autoPlay, this);
    m_dataService = std::make_unique<ProgressiveLearningDataService>(m_http, m_random);
    m_questionService = new ProgressiveLearningQuestionService(
        m_speech, std::make_shared<DistractorGeneratorService>(m_random), m_random, this);
    m_spellingHelper = new ProgressiveSpellingHelper(m_speech, this);
    m_matchingHelper = new ProgressiveMatchingHelper(m_speech, m_random, this);
    dailyGoal = LearningGoalService::getDailyGoal();
    wordsPerGroup = _getWordsPerGroupFromSettings();
    isReviewMode.set(review);
}

ProgressiveLearningController::~ProgressiveLearningController() = default;

int ProgressiveLearningController::_getWordsPerGroupFromSettings()
{
    try {
        SpService *prefs = fw::Container::instance().tryFind<SpService>();
        if (!prefs)
            return 5;
        // The user id is part of the key, so each account has its own group size.
        const qint64 value
            = prefs->getInt(UserManager::instance().getUserid() + QStringLiteral("progressiveWordsPerGroup"), 5);
        // Accepts 5, 10, 15 and 20. A stored 12 or 25 fails the test and falls through to the
        // default of 5.
        if (value >= 5 && value <= 20 && value % 5 == 0)
            return int(value);
    } catch (const std::exception &e) {
        progressiveControllerLog(QStringLiteral("读取每组单词数量设置失败: ") + QString::fromUtf8(e.what()));
    }
    return 5;
}

ProgressiveGroupPtr ProgressiveLearningController::currentGroup() const
{
    const int index = currentGroupIndex.value();
    // After the data is cleared the index is 0 and the list is empty, so this returns null;
    // callers have to check.
    if (index < 0 || index >= groups.size())
        return nullptr;
    return groups.value().at(index);
}

ProgressiveWordPtr ProgressiveLearningController::currentWord() const
{
    const ProgressiveGroupPtr group = currentGroup();
    if (!group)
        return nullptr;
    // The list follows the group's own stage, while the index is the controller's observable. The
    // two must be kept in step, or this returns the wrong word or null. The call may also build
    // and shuffle the stage's cached list.
    const QList<ProgressiveWordPtr> list = group->getWordsForCurrentStage();
    const int index = currentWordIndex.value();
    if (index < 0 || index >= list.size())
        return nullptr;
    return list.at(index);
}

void ProgressiveLearningController::_later(int ms, std::function<void()> fn, std::function<void()> onStale)
{
    // The step is remembered at scheduling time. A call scheduled in step 4 that fires after a
    // slash has moved the session to 5 runs onStale instead of fn.
    const quint64 step = m_step;
    fw::Clock::instance().singleShot(ms, this, [this, step, fn = std::move(fn), onStale = std::move(onStale)] {
        // Exceptions from either callback are logged here, so they do not escape into the timer's
        // caller.
        try {
            if (step == m_step && !m_closed) {
                fn();
            } else {
                if (onStale)
                    onStale();
            }
        } catch (const std::exception &e) {
            LogUtils::printErrorStack(QStringLiteral("延迟步骤异常: ") + QString::fromUtf8(e.what()), QString(),
                QStringLiteral("ProgressiveLearningController._later"));
        }
    });
}

// Takes the busy flag without checking whether it is already held; that test is up to the caller.
// If a first hold gets token 1 and a second gets 2, ending 1 changes nothing and only ending 2
// clears the flag.
quint64 ProgressiveLearningController::_beginProcessing()
{
    isProcessing = true;
    return ++m_processingToken;
}

void ProgressiveLearningController::_endProcessing(quint64 token)
{
    // Only the hold that set the flag clears it: a stale step never frees a newer one's.
    if (token == m_processingToken)
        isProcessing = false;
}
