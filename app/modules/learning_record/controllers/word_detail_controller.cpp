/*
 * Backs a pager that reads its words live from the LearningRecordController found in onInit and
 * keeps only an index and display switches of its own. That controller is held through a QPointer,
 * so each accessor has an answer for its absence: no list, a count of 0, no word. setCurrentIndex
 * is the centre: it checks the index, passes it to the record controller, asks for another page
 * near the end and starts speech. Speech, paging and storage run as coroutines, which work from
 * locals or guarded pointers after a suspension.
 */
#include "modules/learning_record/controllers/word_detail_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/tts_preferences.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/models/learning_record_dates.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>

namespace {

bool appAutoPlay()
{
    return ttsprefs::readBool(QStringLiteral("hybrid_tts_auto_play"), true);
}

} // namespace

// A dependency is moved in only when it is set; otherwise the hybrid player or the stored
// preference takes its place, so m_autoPlay can be called later without a check.
WordDetailController::WordDetailController(QVariant arguments, WordDetailDependencies dependencies, QObject *parent)
    : fw::Controller(parent), m_arguments(std::move(arguments)),
      m_speech(dependencies.speech ? std::move(dependencies.speech) : makeHybridSpeechPlayback()),
      m_autoPlay(dependencies.autoPlay ? std::move(dependencies.autoPlay) : &appAutoPlay)
{
}

WordDetailController::~WordDetailController() = default;

const fw::ObservableList<LearnedWordDto> *WordDetailController::words() const
{
    return m_learningRecordController ? &m_learningRecordController->learnedWords : nullptr;
}

LearningRecordController *WordDetailController::recordController() const
{
    return m_learningRecordController.data();
}

int WordDetailController::totalCount() const
{
    return m_learningRecordController ? int(m_learningRecordController->learnedWords.size()) : 0;
}

std::optional<LearnedWordDto> WordDetailController::currentWord() const
{
    const int index = currentIndex();
    // The index can outlast the list it was chosen in: after a reload to 5 words, index 12 gives
    // no word instead of a read past the end.
    if (!m_learningRecordController || index < 0 || index >= totalCount())
        return std::nullopt;
    return m_learningRecordController->learnedWords()[index];
}

bool WordDetailController::canLoadMore() const
{
    return m_learningRecordController && m_learningRecordController->hasNext()
        && !m_learningRecordController->isLoadingMore();
}

void WordDetailController::onInit()
{
    fw::Controller::onInit();
    m_learningRecordController = fw::Container::instance().tryFind<LearningRecordController>();
    if (SpService *sp = SpService::ready())
        hideTranslation.set(sp->getBool(hideTranslationKey, false));
    int index = 0;
    if (m_arguments.typeId() == QMetaType::QVariantMap) {
        const QVariant raw = m_arguments.toMap().value(QStringLiteral("wordIndex"));
        // Only integer variants are taken; a wordIndex sent as the text "3" leaves the index at 0.
        if (raw.typeId() == QMetaType::Int || raw.typeId() == QMetaType::LongLong)
            index = raw.toInt();
    }
    // Stored without a range check; currentWord does the checking at each read.
    currentIndex.set(index);
    if (m_learningRecordController)
        m_learningRecordController->setCurrentWordIndex(index);
    LogUtils::printLog(tag, QStringLiteral("初始化完成，当前索引: %1").arg(index));
}

void WordDetailController::onReady()
{
    if (closed())
        return;
    if (m_autoPlay() && currentWord())
        fw::fireAndForget(playWordPronunciation(), QStringLiteral("WordDetailController.onReady"));
}

void WordDetailController::setCurrentIndex(int index)
{
    // With no record controller totalCount is 0 and every index stops here, which is why the
    // pointer is used below without a test.
    if (index < 0 || index >= totalCount())
        return;
    currentIndex.set(index);
    m_learningRecordController->setCurrentWordIndex(index);
    showExampleTranslation.set(false);
    // With 20 words loaded, index 14 leaves 6 and asks for nothing, while index 15 leaves 5 and
    // asks for the next page.
    if (totalCount() - index <= loadMoreWithin && canLoadMore())
        fw::fireAndForget(loadMore(), QStringLiteral("WordDetailController.loadMore"));
    if (m_autoPlay())
        fw::fireAndForget(playWordPronunciation(), QStringLiteral("WordDetailController.autoPlay"));
    LogUtils::printLog(tag, QStringLiteral("切换到单词: %1").arg(index));
}

QCoro::Task<> WordDetailController::loadMore()
{
    QPointer<LearningRecordController> record = m_learningRecordController;
    if (!record)
        co_return;
    QCoro::Task<> load = record->loadMore();
    co_await std::move(load);
}

QCoro::Task<> WordDetailController::_speak(QString text)
{
    // The local copy keeps the player alive if this controller is deleted while the word is being
    // spoken; no member is touched after the wait.
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    QCoro::Task<bool> speaking = speech->speak(std::move(text), QStringLiteral("ru"), std::nullopt);
    co_await std::move(speaking);
}

QCoro::Task<> WordDetailController::playWordPronunciation()
{
    const std::optional<LearnedWordDto> word = currentWord();
    if (!word)
        co_return;
    QCoro::Task<> speaking = _speak(word->word);
    co_await std::move(speaking);
}

QCoro::Task<> WordDetailController::playExamplePronunciation()
{
    const std::optional<LearnedWordDto> word = currentWord();
    if (!word || !word->examples || word->examples->isEmpty())
        co_return;
    QCoro::Task<> speaking = _speak(*word->examples);
    co_await std::move(speaking);
}

QCoro::Task<> WordDetailController::toggleHideTranslation()
{
    QPointer<WordDetailController> self(this);
    hideTranslation.set(!hideTranslation());
    if (SpService *sp = SpService::ready()) {
        QCoro::Task<bool> write = sp->setBool(hideTranslationKey, hideTranslation());
        co_await std::move(write);
    }
    // The controller may have been deleted during the write, so self is tested before the member
    // is read.
    if (!self || !m_learningRecordController)
        co_return;
    fw::fireAndForget(m_learningRecordController->toggleHideTranslation(),
        QStringLiteral("WordDetailController.toggleHideTranslation"));
}

void WordDetailController::toggleExampleTranslation()
{
    showExampleTranslation.set(!showExampleTranslation());
}

void WordDetailController::toggleGrammarExpanded()
{
    isGrammarExpanded.set(!isGrammarExpanded());
}

void WordDetailController::toggleStatsExpanded()
{
    isStatsExpanded.set(!isStatsExpanded());
}

double WordDetailController::getMasteryProgress(const LearnedWordDto &word)
{
    if (word.isMastered)
        return 1.0;
    // Stage 3 gives 0.6; stage 7 is held at 1.0 and a negative stage at 0.
    return std::clamp(double(word.memoryStage) / 5.0, 0.0, 1.0);
}

QString WordDetailController::formatDateTime(const QDateTime &time)
{
    return LearningRecordDates::pagerText(time);
}

bool WordDetailController::isRerororWord(const QString &text)
{
    // ё and Ё are listed apart because they lie outside the а-я and А-Я ranges. "кто-то" matches,
    // "дом 2" does not, and blank text is turned down before the match.
    static const QRegularExpression pattern(QStringLiteral(u"^[а-яА-ЯёЁ\\-\\s]+$"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && pattern.match(trimmed).hasMatch();
}
