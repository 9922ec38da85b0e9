/*
 * Looks up the stress of typed Reroror text, keeps a history of successful queries and reads the
 * stressed words aloud. queryStress fills stressResults, from which playableWords picks the words
 * for both preloading and playback. Two counters, m_run for queries and m_playback for sound, let
 * a resumed coroutine see that later work has replaced it. Playback counts as finished after an
 * estimated time, so the playing state is lowered by a timer, a failed start or stopAudio.
 */
#include "modules/morphology/stress/stress_controller.h"

#include "base/failure_text.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/speech_playback.h"
#include "global/services/tts_preload_manager.h"
#include "utils/log_utils.h"
#include "utils/reroror_text.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QString kStressTag = QStringLiteral("StressController");

void stressLog(const QString &method, const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(
        kStressTag, message, method.isEmpty() ? QString() : kStressTag + QLatin1Char('.') + method, level);
}

} // namespace

// Null arguments select defaults: a hybrid speech playback and the container's preload manager.
// The latter may still be null, in which case _preloadQueryResults does nothing.
StressController::StressController(
    std::shared_ptr<SpeechPlayback> speech, TtsPreloadManager *preload, HttpUtils *client, QObject *parent)
    : BaseController(parent), m_service(client), m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback()),
      m_preload(preload ? preload : fw::Container::instance().tryFind<TtsPreloadManager>())
{
}

void StressController::onInit()
{
    BaseController::onInit();
    _loadQueryHistory();
}

void StressController::onClose()
{
    // Closing can't wait for the player. stopAudio holds its own reference to it, so the stop can
    // finish even if the controller is destroyed meanwhile.
    fw::fireAndForget(stopAudio(), QStringLiteral("StressController.onClose"));
    BaseController::onClose();
}

void StressController::setInputText(const QString &text)
{
    inputText.set(text);
}

// Chooses between the single and the batch request. Text without a space but longer than
// singleWordMaxLength goes to the batch request as a list of one word.
bool StressController::_isSingleWord(const QString &text)
{
    return !text.contains(QLatin1Char(' ')) && text.size() <= singleWordMaxLength;
}

// Splitting leaves an empty piece at leading or trailing whitespace, so those are dropped: " мама
// мыла " gives two words. Punctuation stays attached to its word.
QStringList StressController::_extractWords(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString &piece : text.split(space)) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

// Both limits are inclusive, and hasStress counts only below 0.4: 0.7 gives the top grade, 0.4 the
// middle one, while 0.35 is a reference value with a stress and "no stress" without.
QString StressController::confidenceGrade(const StressResult &result)
{
    if (result.confidence >= 0.7)
        return QStringLiteral(u"极高");
    if (result.confidence >= 0.4)
        return QStringLiteral(u"可靠");
    return result.hasStress ? QStringLiteral(u"参考") : QStringLiteral(u"无重音");
}

QCoro::Task<> StressController::queryStress()
{
    const QString text = inputText().trimmed();
    // Blank input returns before a run number is taken, so it replaces the message but neither
    // outdates a query in flight nor clears its results.
    if (text.isEmpty()) {
        errorMessage.set(QStringLiteral(u"请输入俄语单词或句子"));
        co_return;
    }
    const quint64 run = ++m_run;
    QPointer<StressController> self(this);
    isLoading.set(true);
    errorMessage.set(QString());
    std::exception_ptr error;
    try {
        if (_isSingleWord(text)) {
            auto request = m_service.getStress(text);
            const StressResult result = co_await std::move(request);
            // Leaves without lowering isLoading, because the newer query has raised it for itself
            // and will lower it.
            if (!self || run != m_run)
                co_return;
            stressResults.clear();
            if (result.success) {
                stressResults.append(result);
                _addToHistory(text);
                // Runs in the background so that the results show, and isLoading drops, without
                // waiting for the audio.
                fw::fireAndForget(_preloadQueryResults(), QStringLiteral("StressController._preloadQueryResults"));
            } else {
                // The service's own message wins when it has text. An absent and an empty one both
                // fall back to the general wording, so the dereference is reached only with a
                // value present.
                errorMessage.set(
                    result.error.value_or(QString()).isEmpty() ? QStringLiteral(u"查询失败") : *result.error);
            }
        } else {
            auto request = m_service.getBatchStress(_extractWords(text));
            const BatchStressResult batch = co_await std::move(request);
            if (!self || run != m_run)
                co_return;
            if (batch.success) {
                // Stored unfiltered: entries without success or stress stay in the list, and
                // playableWords leaves them out when it comes to sound.
                stressResults.set(batch.results);
                _addToHistory(text);
                fw::fireAndForget(_preloadQueryResults(), QStringLiteral("StressController._preloadQueryResults"));
            } else {
                errorMessage.set(
                    batch.error.value_or(QString()).isEmpty() ? QStringLiteral(u"批量查询失败") : *batch.error);
            }
        }
    } catch (...) {
        // Kept for later so that the check for a destroyed controller or a newer query comes
        // before any member is touched.
        error = std::current_exception();
    }
    // Needed besides the checks above, since a request that throws skips those.
    if (!self || run != m_run)
        co_return;
    if (error) {
        stressLog(
            QStringLiteral("query"), QStringLiteral(u"查询出错: ") + fw::describeException(error), LogLevel::warn);
        errorMessage.set(QStringLiteral(u"查询出错: ") + FailureText::forError(error));
    }
    isLoading.set(false);
}

void StressController::clearInput()
{
    inputText.set(QString());
    clearResults();
}

void StressController::clearResults()
{
    stressResults.clear();
    errorMessage.set(QString());
}

// Accepts the two tab indices 0 and 1; anything else leaves the selection as it is.
void StressController::switchTab(int index)
{
    if (index != 0 && index != 1)
        return;
    selectedTabIndex.set(index);
    stressLog(QString(), QStringLiteral(u"切换到Tab: ") + QString::number(index));
}

void StressController::selectFromHistory(const QString &text)
{
    // Must be set first, as queryStress takes its text from inputText.
    inputText.set(text);
    fw::fireAndForget(queryStress(), QStringLiteral("StressController.selectFromHistory"));
}

void StressController::clearHistory()
{
    queryHistory.clear();
    // Writes the empty list as well, or the old entries would return with the next
    // _loadQueryHistory.
    _saveQueryHistory();
}

// Falls back to an empty history when the preferences are not ready or reading throws, so a
// storage problem can't stop onInit. A stored list longer than historyLimit is cut to its first
// entries, which are the newest.
void StressController::_loadQueryHistory()
{
    try {
        SpService *prefs = SpService::ready();
        const QStringList stored = prefs ? prefs->getList(historyKey) : QStringList();
        queryHistory.set(stored.mid(0, historyLimit));
    } catch (...) {
        queryHistory.clear();
    }
}

void StressController::_saveQueryHistory()
{
    SpService *prefs = SpService::ready();
    // Without preferences the history lives on in memory for this controller only.
    if (!prefs)
        return;
    fw::fireAndForget(prefs->setList(historyKey, queryHistory()), QStringLiteral("StressController._saveQueryHistory"));
}

void StressController::_addToHistory(const QString &text)
{
    // A repeated text keeps its old place rather than moving to the front, and nothing is written.
    if (queryHistory().contains(text))
        return;
    // Newest first, so trimming from the end drops the oldest entry.
    queryHistory.update([&](QList<QString> &items) {
        items.prepend(text);
        while (items.size() > historyLimit)
            items.removeLast();
    });
    _saveQueryHistory();
}

QStringList StressController::playableWords() const
{
    QStringList words;
    for (const StressResult &r : stressResults()) {
        if (r.success && r.hasStress)
            words.append(r.stressedWord);
    }
    return words;
}

QCoro::Task<> StressController::_preloadQueryResults()
{
    if (stressResults().isEmpty())
        co_return;
    const QString method = QStringLiteral("_preloadQueryResults");
    stressLog(method, QStringLiteral(u"开始预加载查询结果"));
    const QStringList words = playableWords();
    // The manager is not owned here and may vanish during the batch, hence the second test before
    // the joined text. The controller itself isn't touched after the first await, so it needs no
    // such guard.
    QPointer<TtsPreloadManager> preload = m_preload;
    if (words.isEmpty() || !preload)
        co_return;
    std::exception_ptr error;
    try {
        auto batch = preload->preloadBatch(words);
        co_await std::move(batch);
        // With four or more words the whole line is preloaded too, joined by spaces exactly as
        // playAllStressResults will speak it. Up to three words are preloaded singly.
        if (preload && words.size() > 3) {
            auto all = preload->preload(words.join(QLatin1Char(' ')), QStringLiteral("ru"), TtsPreloadPriority::high);
            co_await std::move(all);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        stressLog(method, QStringLiteral(u"预加载查询结果异常: ") + fw::describeException(error), LogLevel::warn);
}

QCoro::Task<> StressController::playStressWord(QString word)
{
    const QString method = QStringLiteral("playStressWord");
    stressLog(method, QStringLiteral(u"开始播放重音单词: ") + word);
    // Works as a toggle: a call during playback stops the sound and does not start the new word,
    // which takes another call.
    if (isPlayingAudio()) {
        stressLog(method, QStringLiteral(u"正在播放中，停止当前播放"));
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return;
    }
    // The last text, the success toast, is empty, so a single word starts without a toast.
    _PlaybackTexts texts{ QStringLiteral(u"正在播放: ") + word, QStringLiteral(u"调用TTS服务播放俄语重音单词"),
        QStringLiteral(u"播放重音单词失败: "), QStringLiteral(u"重音单词播放失败"), QStringLiteral(u"重音单词播放成功"),
        QString() };
    auto speaking = _speakAndWait(method, word, std::move(texts));
    co_await std::move(speaking);
}

QCoro::Task<> StressController::playAllStressResults()
{
    if (stressResults().isEmpty())
        co_return;
    const QString method = QStringLiteral("playAllStressResults");
    stressLog(method, QStringLiteral(u"开始播放所有重音结果"));
    if (isPlayingAudio()) {
        stressLog(method, QStringLiteral(u"正在播放中，停止当前播放"));
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return;
    }
    const QStringList words = playableWords();
    // Results may exist and still hold nothing to speak, for example when no word has a stress.
    if (words.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral(u"没有可播放的重音结果"));
        co_return;
    }
    const QString text = words.join(QLatin1Char(' '));
    _PlaybackTexts texts{ QStringLiteral(u"正在播放所有重音结果..."), QStringLiteral(u"调用TTS服务播放所有重音结果"),
        QStringLiteral(u"播放所有重音结果失败: "), QStringLiteral(u"所有重音结果播放失败"),
        QStringLiteral(u"所有重音结果播放成功"), QStringLiteral(u"正在播放所有重音结果") };
    auto speaking = _speakAndWait(method, text, std::move(texts));
    co_await std::move(speaking);
}

// Shared by both play methods; the texts carry their differing messages. The number taken here
// marks this playback as the owner of the playing state until stopAudio or a later playback raises
// m_playback.
QCoro::Task<> StressController::_speakAndWait(QString method, QString text, _PlaybackTexts texts)
{
    const quint64 playback = ++m_playback;
    QPointer<StressController> self(this);
    // Raised before the player is asked to speak, so a second call while the sound is still
    // starting stops it instead of starting another.
    isPlayingAudio.set(true);
    currentPlayingText.set(texts.playing);
    stressLog(method, texts.calling);
    // A reference of its own keeps the player alive during the await, even if the controller goes
    // away.
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    std::exception_ptr error;
    bool started = false;
    try {
        auto speaking = speech->speak(text, QStringLiteral("ru"), speech->rate());
        started = co_await std::move(speaking);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        LogUtils::printErrorStack(
            texts.errorPrefix + fw::describeException(error), QString(), kStressTag + QLatin1Char('.') + method);
        ToastUtils::showError(texts.errorPrefix + FailureText::forError(error));
        // The state is reset only while this playback still owns it; otherwise a late failure
        // would mark a newer playback as stopped.
        if (playback == m_playback)
            _endPlayback();
        co_return;
    }
    if (!started) {
        stressLog(method, texts.failed);
        ToastUtils::showError(texts.failed);
        if (playback == m_playback)
            _endPlayback();
        co_return;
    }
    stressLog(method, texts.succeeded);
    if (!texts.successToast.isEmpty())
        ToastUtils::showInfo(texts.successToast);
    auto waiting = _waitForPlaybackCompletion(text, playback);
    co_await std::move(waiting);
}

// Allows 0.3 seconds per UTF-16 unit, combining accents included, within 1 to 10 seconds: 2 units
// give 0.6 s, raised to 1000 ms; 4 give 1200 ms; 40 give 12 s, cut to 10000 ms.
qint64 StressController::_estimatedPlaybackMs(const QString &text)
{
    const double seconds = std::clamp(0.3 * double(text.size()), 1.0, 10.0);
    return qint64(std::llround(std::clamp(seconds * 1000.0, 1000.0, 10000.0)));
}

QCoro::Task<> StressController::_waitForPlaybackCompletion(QString text, quint64 playback)
{
    const QString method = QStringLiteral("_waitForPlaybackCompletion");
    const qint64 ms = _estimatedPlaybackMs(text);
    stressLog(method, QStringLiteral(u"等待播放完成，预计时长: ") + QString::number(ms) + QStringLiteral("ms"));
    QPointer<StressController> self(this);
    auto sleeping = fw::Clock::instance().sleep(ms);
    co_await std::move(sleeping);
    // A stop or a later playback owns the playing state now.
    if (!self || playback != m_playback)
        co_return;
    _endPlayback();
    stressLog(method, QStringLiteral(u"播放完成"));
}

void StressController::_endPlayback()
{
    isPlayingAudio.set(false);
    currentPlayingText.set(QString());
}

QCoro::Task<> StressController::stopAudio()
{
    const QString method = QStringLiteral("stopAudio");
    stressLog(method, QStringLiteral(u"停止音频播放"));
    // Raised before the await, so a sleeping _waitForPlaybackCompletion wakes to a different
    // number and leaves the state alone.
    ++m_playback;
    QPointer<StressController> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    std::exception_ptr error;
    try {
        auto stopping = speech->stop();
        co_await std::move(stopping);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        stressLog(method, QStringLiteral(u"停止播放失败: ") + fw::describeException(error), LogLevel::warn);
    // Runs after a failed stop too, so the screen never stays stuck in the playing state. Until
    // this point isPlayingAudio remains up, and a play call in between leads to another stop.
    if (self)
        _endPlayback();
}

// Takes the first input piece that has a letter, otherwise the original word of the first result,
// otherwise no query parameter at all. The word "дом" becomes "query=%D0%B4%D0%BE%D0%BC&" ahead of
// "mode=all".
QString StressController::getGramotaUrl() const
{
    QString word;
    if (!inputText().isEmpty()) {
        for (const QString &piece : _extractWords(inputText().trimmed())) {
            if (RerororText::containsLetter(piece)) {
                word = piece.trimmed();
                break;
            }
        }
    }
    // Also reached when the input has text but no piece with a letter, not just when it is empty.
    if (word.isEmpty() && !stressResults().isEmpty()) {
        const StressResult &first = stressResults().first();
        if (first.success && !first.originalWord.isEmpty())
            word = first.originalWord;
    }
    QString address = QStringLiteral("https://") + ServerConfig::gramotaHost() + QStringLiteral("/poisk?");
    // The second argument lists characters that stay unescaped; the rest of the word is
    // percent-encoded as UTF-8, so a "&" in it can't start a new parameter.
    if (!word.isEmpty())
        address += QStringLiteral("query=") + QString::fromLatin1(QUrl::toPercentEncoding(word, "!*'()"))
            + QLatin1Char('&');
    return address + QStringLiteral("mode=all");
}

void StressController::copyStressedWord(const QString &word)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(word);
    ToastUtils::showSuccess(QStringLiteral(u"复制成功"));
}
