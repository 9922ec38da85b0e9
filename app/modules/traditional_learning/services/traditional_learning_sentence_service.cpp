/*
 * Turns a word's example sentence into an exercise, either a whole-sentence reconstruction or a
 * fill-in-the-blank, and runs it from opening to closing. A start publishes the data and then
 * raises the visible flag; a completion report stores the result and closes after a pause, while a
 * skip closes at once. During that pause the caller's continuation waits in m_pendingDone.
 * m_generation ties the delayed close to its exercise: a start, skip or dispose moves it on, and
 * the old timer then does nothing.
 */
#include "modules/traditional_learning/services/traditional_learning_sentence_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/speech_playback.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "utils/log_utils.h"
#include "widgets/effects/effect_random.h"

#include <cmath>

namespace {

void sentenceServiceLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("TraditionalLearningSentenceService"), message, {}, level);
}

} // namespace

TraditionalLearningSentenceService::TraditionalLearningSentenceService(
    std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<EffectRandom> random, QObject *parent)
    : QObject(parent), m_speech(std::move(speech)),
      m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

// 5 words give 3, 1 word gives 2 and 10 words give 4. The bound can exceed the word count, so
// buildFillInBlank checks the count itself.
int TraditionalLearningSentenceService::blankUpperBound(int wordCount)
{
    return qBound(2, int(std::lround(0.6 * wordCount)), 4);
}

SentenceReconstructionData TraditionalLearningSentenceService::buildReconstruction(
    const QString &sentence, const QString &translation) const
{
    SentenceReconstructionData data;
    data.id = QStringLiteral("reconstruction_") + QString::number(fw::Clock::instance().nowMs());
    data.originalSentence = sentence;
    data.translation = translation;
    data.words = SentenceReconstructionData::splitSentence(sentence);
    data.type = SentenceReconstructionType::reconstruction;
    return data;
}

SentenceReconstructionData TraditionalLearningSentenceService::buildFillInBlank(
    const QString &sentence, const QString &translation) const
{
    SentenceReconstructionData data;
    data.id = QStringLiteral("fill_blank_") + QString::number(fw::Clock::instance().nowMs());
    data.originalSentence = sentence;
    data.translation = translation;
    data.words = SentenceReconstructionData::splitSentence(sentence);
    data.type = SentenceReconstructionType::fillInBlank;
    const int n = int(data.words.size());
    const int upper = blankUpperBound(n);
    const int wanted = 2 + m_random->nextInt(upper - 1);
    // A repeated position is drawn again, so the blanks are distinct. The second condition ends
    // the loop once all words are blank: one word with two wanted stops at one, and an empty list
    // skips the loop.
    while (data.blankIndices.size() < wanted && data.blankIndices.size() < n) {
        const int position = m_random->nextInt(n);
        if (!data.blankIndices.contains(position))
            data.blankIndices.append(position);
    }
    // isBlank mirrors blankIndices, which keeps the order of the draws, not of the sentence.
    for (int index : data.blankIndices)
        data.words[index].isBlank = true;
    return data;
}

bool TraditionalLearningSentenceService::startSentenceReconstruction(const LearningWordData &word)
{
    if (!word.exampleSentence() || word.exampleSentence()->trimmed().isEmpty()) {
        sentenceServiceLog(QStringLiteral("当前单词没有例句，跳过句子重组"));
        return false;
    }
    try {
        const QString translation = word.exampleTranslation().value_or(QString());
        const bool reconstruction = m_random->nextInt(2) == 1;
        SentenceReconstructionData data = reconstruction ? buildReconstruction(*word.exampleSentence(), translation)
                                                         : buildFillInBlank(*word.exampleSentence(), translation);
        // Nothing has been published yet, so giving up here leaves the service's state as it was.
        if (data.words.isEmpty()) {
            sentenceServiceLog(QStringLiteral("例句没有可用的单词，跳过句子重组"));
            return false;
        }
        // Detaches a close still pending from an earlier exercise and drops its continuation
        // uncalled.
        ++m_generation;
        m_pendingDone = {};
        sentenceResult.set(std::nullopt);
        // The data goes out before the flag, so an observer of the flag finds the exercise in
        // place; _close hides first for the same reason.
        currentSentenceData.set(std::move(data));
        showSentenceReconstruction.set(true);
        return true;
    } catch (const std::exception &e) {
        sentenceServiceLog(QStringLiteral("创建句子重组数据失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        return false;
    }
}

void TraditionalLearningSentenceService::onSentenceReconstructionCompleted(
    SentenceReconstructionResult result, std::function<void()> onDone)
{
    // With no exercise open there is nothing to close, but the caller's flow still has to go on.
    if (!currentSentenceData.value()) {
        if (onDone)
            onDone();
        return;
    }
    sentenceResult.set(result);
    sentenceServiceLog(QStringLiteral("句子重组完成: 正确=")
        + (result.isCorrect ? QStringLiteral("是") : QStringLiteral("否")) + QStringLiteral(", 用时=")
        + QString::number(result.timeSpent) + QStringLiteral("秒"));
    // A report does not move the generation. A second one within the pause replaces the
    // continuation, and the first timer to fire closes and makes the other stale.
    const quint64 generation = m_generation;
    m_pendingDone = std::move(onDone);
    fw::Clock::instance().singleShot(closeDelayMs, this, [this, generation] {
        if (generation != m_generation)
            return;
        // Taken out of the member first, because the continuation may start a new exercise, which
        // resets m_pendingDone.
        std::function<void()> done = std::exchange(m_pendingDone, {});
        _close();
        if (done)
            done();
    });
}

void TraditionalLearningSentenceService::skipSentenceReconstruction(std::function<void()> onDone)
{
    // A skip during the pause after a report runs the continuation once, now.
    m_pendingDone = {};
    _close();
    if (onDone)
        onDone();
}

void TraditionalLearningSentenceService::playSentenceAudio()
{
    if (!currentSentenceData.value() || !m_speech)
        return;
    const QString sentence = currentSentenceData.value()->originalSentence;
    fw::fireAndForget(m_speech->speak(sentence, TraditionalLearningDataService::languageOf(sentence), std::nullopt),
        QStringLiteral("TraditionalLearningSentenceService.playSentenceAudio"));
}

void TraditionalLearningSentenceService::_close()
{
    ++m_generation;
    showSentenceReconstruction.set(false);
    currentSentenceData.set(std::nullopt);
    sentenceResult.set(std::nullopt);
}

void TraditionalLearningSentenceService::dispose()
{
    // The continuation is dropped, not run: its owner is shutting down.
    m_pendingDone = {};
    _close();
}
