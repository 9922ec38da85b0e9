/*
 * Checks a typed answer against a word, stores the verdict in the learning group and schedules
 * what follows. userInput and isSubmitted are the shared state: submitAnswer reads the first and
 * raises the second, which blocks further submissions until moveToNext, skip or retry lowers it.
 * Both sides of the comparison pass through _cleanInput, so punctuation, letter case and extra
 * blanks do not decide the result.
 */
#include "modules/progressive_learning/helpers/progressive_spelling_helper.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/speech_playback.h"
#include "utils/log_utils.h"

namespace {

void spellingLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("SpellingHelper"), message);
}

QCoro::Task<> spellingStop(std::shared_ptr<SpeechPlayback> speech)
{
    QCoro::Task<> stop = speech->stop();
    co_await std::move(stop);
}

QCoro::Task<> spellingSpeak(std::shared_ptr<SpeechPlayback> speech, QString text)
{
    QCoro::Task<bool> speak = speech->speak(text, QStringLiteral("ru"), std::nullopt);
    co_await std::move(speak);
}

} // namespace

ProgressiveSpellingHelper::ProgressiveSpellingHelper(std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : QObject(parent), m_speech(std::move(speech))
{
}

ProgressiveSpellingHelper::~ProgressiveSpellingHelper() = default;

QString ProgressiveSpellingHelper::_cleanInput(const QString &text)
{
    // These characters are deleted, not turned into blanks, so "a-b" becomes "ab" and differs from
    // "a b".
    static const QString removed = QStringLiteral(u".,!?;:«»\"'\\()[]{}<>/@#$%^&*_+=~`|-");
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!removed.contains(c))
            kept.append(c);
    // Runs after the deletion because that can leave neighbouring blanks: "a - b" first becomes
    // "a", two blanks and "b", then "a b".
    return kept.simplified();
}

bool ProgressiveSpellingHelper::isSpelledRight(const QString &input, const QString &word)
{
    return _cleanInput(input).trimmed().toLower() == _cleanInput(word).trimmed().toLower();
}

// False is returned for a wrong answer, but also for a null word or a repeated submission; in
// those two cases neither callback runs.
bool ProgressiveSpellingHelper::submitAnswer(ProgressiveLearningGroup &group, const ProgressiveWordPtr &word,
    std::function<void()> onCorrect, std::function<void()> onWrong)
{
    if (!word)
        return false;
    if (isSubmitted.value()) {
        spellingLog(QStringLiteral("拼写已提交，忽略重复提交"));
        return false;
    }
    // The same comparison as isSpelledRight, with both cleaned forms kept for the log.
    const QString cleanedInput = _cleanInput(userInput.value()).trimmed().toLower();
    const QString cleanedAnswer = _cleanInput(word->text()).trimmed().toLower();
    const bool right = cleanedInput == cleanedAnswer;
    spellingLog(QStringLiteral("拼写检查: 用户输入=\"") + cleanedInput + QStringLiteral("\" vs 正确答案=\"")
        + cleanedAnswer + QStringLiteral("\" => ") + (right ? QStringLiteral("✓") : QStringLiteral("✗")));
    spellingLog(QStringLiteral("提交拼写答案：停止当前音频播放"));
    // Asks for current playback to stop at submission, well before the delayed pronunciation of a
    // wrong answer starts.
    if (m_speech)
        fw::fireAndForget(spellingStop(m_speech), QStringLiteral("SpellingHelper.stop"));

    qsizetype at = -1;
    for (qsizetype i = 0; i < group.words.size(); ++i) {
        if (group.words.at(i)->wordId() == word->wordId()) {
            at = i;
            break;
        }
    }
    // A word that is not in the group is still judged and its callbacks still run; only the
    // recording is left out.
    if (at >= 0) {
        ProgressiveLearningWord::Changes changes;
        changes.spellingCorrect = right;
        group.words[at] = group.words.at(at)->copyWith(changes);
    } else {
        spellingLog(QStringLiteral(" 警告：在当前组中找不到单词 ") + word->text());
    }
    // Set before onWrong, which runs at once: if that callback calls retry, a later set would lock
    // the answer again.
    isSubmitted.set(true);

    if (right) {
        fw::Clock::instance().singleShot(correctPauseMs, this, [onCorrect] {
            if (onCorrect)
                onCorrect();
        });
    } else {
        const QString text = word->text();
        std::shared_ptr<SpeechPlayback> speech = m_speech;
        fw::Clock::instance().singleShot(wrongSpeechDelayMs, this, [this, speech, text] {
            // A retry or the next word in the meantime makes the spoken answer pointless.
            if (!speech || !isSubmitted.value())
                return;
            fw::fireAndForget(spellingSpeak(speech, text), QStringLiteral("SpellingHelper.speak"));
            spellingLog(QStringLiteral("答错，自动播放正确发音: ") + text);
        });
        if (onWrong)
            onWrong();
    }
    return right;
}

void ProgressiveSpellingHelper::_resetState()
{
    isSubmitted.set(false);
    userInput.set(QString());
}

void ProgressiveSpellingHelper::moveToNext()
{
    _resetState();
    spellingLog(QStringLiteral("移动到下一个拼写题"));
}

// Skipping records no verdict, so the word keeps the spellingCorrect it already had.
void ProgressiveSpellingHelper::skip()
{
    _resetState();
    spellingLog(QStringLiteral("用户选择跳过当前拼写题"));
}

void ProgressiveSpellingHelper::retry()
{
    // The input is already empty when isSubmitted falls, the reverse of the order in _resetState.
    userInput.set(QString());
    isSubmitted.set(false);
    spellingLog(QStringLiteral("用户选择再次拼写"));
}
