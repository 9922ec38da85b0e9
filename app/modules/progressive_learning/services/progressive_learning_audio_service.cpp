/*
 * Loads and plays speech for words and their example sentences through one shared SpeechPlayback,
 * and logs standard exceptions instead of passing them on. The preload methods start tasks and
 * return without waiting for them, while ensureWordAudioReady waits and lets callers asking for
 * the same word share one load. That sharing rests on two tables keyed by text plus language:
 * running loads and cancelled requests. cancelAudioRequest only writes marks, which the load reads
 * between its steps. Code that needs members after a wait tests a QPointer first, because the
 * service may be destroyed meanwhile.
 */
#include "modules/progressive_learning/services/progressive_learning_audio_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/speech_playback.h"
#include "utils/log_utils.h"

#include <QPointer>

namespace {

void progressiveAudioLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningAudioService"), message, {}, level);
}

const QString kProgressiveAudioRu = QStringLiteral("ru");

// Folds a missing sentence and an empty one into the same empty string, so callers need a single
// isEmpty() test.
QString progressiveAudioExample(const LearningWordData &word)
{
    return word.exampleSentence().value_or(QString());
}

// Each preload runs on its own; a failure only reaches the log.
QCoro::Task<> progressiveAudioPreload(
    std::shared_ptr<SpeechPlayback> speech, QString text, QString language, std::optional<double> rate)
{
    try {
        // `speech` is a by-value parameter, so the coroutine frame keeps the object alive until
        // the load ends, even if the service is destroyed first.
        QCoro::Task<bool> load = speech->preloadAudio(text, language, std::nullopt, rate);
        co_await std::move(load);
    } catch (const std::exception &e) {
        // Swallowing the exception lets this task finish normally. In the word-then-example chain
        // a failed word load therefore does not stop the example load.
        progressiveAudioLog(QStringLiteral("预加载音频异常: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
}

// The word first, then its example, one after the other.
QCoro::Task<> progressiveAudioPreloadWordThenExample(
    std::shared_ptr<SpeechPlayback> speech, ProgressiveWordPtr word, std::optional<double> rate)
{
    const QString text = word->text();
    QCoro::Task<> wordLoad
        = progressiveAudioPreload(speech, text, ProgressiveLearningAudioService::languageOf(text), rate);
    co_await std::move(wordLoad);
    const QString example = progressiveAudioExample(*word->wordData);
    if (!example.isEmpty()) {
        QCoro::Task<> exampleLoad = progressiveAudioPreload(speech, example, kProgressiveAudioRu, rate);
        co_await std::move(exampleLoad);
    }
}

} // namespace

// Either argument may be empty: a null `speech` turns preloads, playback and stop into no-ops, and
// an empty `autoPlay` counts as auto-play off.
ProgressiveLearningAudioService::ProgressiveLearningAudioService(
    std::shared_ptr<SpeechPlayback> speech, std::function<bool()> autoPlay, QObject *parent)
    : QObject(parent), m_speech(std::move(speech)), m_autoPlay(std::move(autoPlay))
{
}

ProgressiveLearningAudioService::~ProgressiveLearningAudioService()
{
    // Whoever still waits on a shared load hears that it ended.
    for (const std::shared_ptr<SharedLoad> &load : std::as_const(m_loadingRequests))
        for (fw::Completion<bool> &waiter : load->waiters)
            waiter.complete(false);
}

QString ProgressiveLearningAudioService::languageOf(const QString &text)
{
    // One Cyrillic letter anywhere decides for "ru", so a mixed text such as "书 дом" is Russian;
    // empty text, digits and Latin letters fall through to "zh". ё and Ё need their own tests
    // because their code points lie outside the а–я and А–Я ranges.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'а' && u <= u'я') || (u >= u'А' && u <= u'Я') || u == u'ё' || u == u'Ё')
            return kProgressiveAudioRu;
    }
    return QStringLiteral("zh");
}

// Builds the key under which a word's load and its cancel mark are stored: "дом" gives "дом_ru".
// Both tables must use the same key, or a cancel would miss the load it is meant for.
QString ProgressiveLearningAudioService::wordKey(const LearningWordData &word)
{
    return word.word() + QLatin1Char('_') + languageOf(word.word());
}

QString ProgressiveLearningAudioService::exampleKey(const LearningWordData &word)
{
    // The suffix is fixed because example sentences are requested as Russian without detection.
    // Callers must test for the empty result before using it as a key; otherwise all words without
    // an example would share one entry.
    const QString example = progressiveAudioExample(word);
    return example.isEmpty() ? QString() : example + QStringLiteral("_ru");
}

// Reads a member, so a coroutine may call it after a wait only once it knows the service still
// exists.
std::optional<double> ProgressiveLearningAudioService::currentRate() const
{
    return m_speech ? std::optional<double>(m_speech->rate()) : std::nullopt;
}

void ProgressiveLearningAudioService::preloadHeadWordsDuringLoading(const QList<LearningWordData> &words)
{
    if (!m_speech)
        return;
    // mid() copes with shorter lists: one word gives one entry, an empty list gives none. The copy
    // also frees the later callback from the lifetime of the caller's list.
    const QList<LearningWordData> head = words.mid(0, 2);
    const std::optional<double> rate = currentRate();
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    // A separate turn of the loop, so building the session never waits for speech.
    fw::microtask(this, [speech, head, rate] {
        progressiveAudioLog(QStringLiteral("后台预加载前 ") + QString::number(head.size())
            + QStringLiteral(" 个单词的音频（不阻塞加载）"));
        // The loads do not wait for one another, so two words that both have examples start four
        // loads.
        for (const LearningWordData &word : head) {
            if (!word.word().isEmpty())
                fw::fireAndForget(progressiveAudioPreload(speech, word.word(), languageOf(word.word()), rate),
                    QStringLiteral("ProgressiveLearningAudioService.preloadHead"));
            const QString example = progressiveAudioExample(word);
            if (!example.isEmpty())
                fw::fireAndForget(progressiveAudioPreload(speech, example, kProgressiveAudioRu, rate),
                    QStringLiteral("ProgressiveLearningAudioService.preloadHead"));
        }
    });
}

void ProgressiveLearningAudioService::preloadCurrentGroupAudios(const ProgressiveLearningGroup &group)
{
    if (!m_speech)
        return;
    progressiveAudioLog(
        QStringLiteral("开始预加载当前组音频: ") + QString::number(group.words.size()) + QStringLiteral(" 个单词"));
    // Texts are paired with their language first, which gives the final log line its count: five
    // words of which three have an example make eight requests.
    QList<QPair<QString, QString>> requests;
    for (const ProgressiveWordPtr &word : group.words) {
        requests.append({ word->text(), languageOf(word->text()) });
        if (word->wordData->exampleSentence())
            requests.append({ *word->wordData->exampleSentence(), kProgressiveAudioRu });
    }
    if (requests.isEmpty())
        return;
    for (const auto &[text, language] : requests)
        fw::fireAndForget(progressiveAudioPreload(m_speech, text, language, std::nullopt),
            QStringLiteral("ProgressiveLearningAudioService.preloadCurrentGroupAudios"));
    progressiveAudioLog(QStringLiteral("预加载 ") + QString::number(requests.size()) + QStringLiteral(" 个音频"));
}

void ProgressiveLearningAudioService::preloadFirstWordImmediately(const ProgressiveLearningGroup &group)
{
    if (!m_speech || group.words.isEmpty())
        return;
    // The callback captures this word and not the group, so the caller's group reference may end
    // before the callback runs.
    const ProgressiveWordPtr first = group.words.first();
    const std::optional<double> rate = currentRate();
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    fw::microtask(this, [speech, first, rate] {
        // The two loads run in sequence here, so the example does not compete with the word that
        // is needed first.
        fw::fireAndForget(progressiveAudioPreloadWordThenExample(speech, first, rate),
            QStringLiteral("ProgressiveLearningAudioService.preloadFirstWordImmediately"));
    });
}

// Starts the word and its example side by side. The tasks receive their own copies of the strings,
// so `word` need not outlive this call.
void ProgressiveLearningAudioService::preloadNextWordAudio(const ProgressiveLearningWord &word)
{
    if (!m_speech || word.text().isEmpty())
        return;
    const std::optional<double> rate = currentRate();
    fw::fireAndForget(progressiveAudioPreload(m_speech, word.text(), languageOf(word.text()), rate),
        QStringLiteral("ProgressiveLearningAudioService.preloadNextWordAudio"));
    const QString example = progressiveAudioExample(*word.wordData);
    if (!example.isEmpty())
        fw::fireAndForget(progressiveAudioPreload(m_speech, example, kProgressiveAudioRu, rate),
            QStringLiteral("ProgressiveLearningAudioService.preloadNextWordAudio"));
}

// The first caller for a word becomes the owner of the load: it registers the load, runs it, tells
// the others and cleans up. Later callers find the entry by the word key and only wait. A null
// word returns false.
QCoro::Task<bool> ProgressiveLearningAudioService::ensureWordAudioReady(ProgressiveWordPtr word)
{
    if (!word)
        co_return false;
    const QString key = wordKey(*word->wordData);
    const QString example = exampleKey(*word->wordData);
    // This lookup comes before the cancel test, so a caller still joins a running load that has
    // been marked as cancelled.
    if (const auto running = m_loadingRequests.constFind(key); running != m_loadingRequests.constEnd()) {
        progressiveAudioLog(QStringLiteral("单词音频正在加载中，加入等待队列: ") + word->text());
        std::shared_ptr<SharedLoad> load = *running;
        // The entry stays in the table for a moment after the result is set. A caller arriving
        // while the owner is notifying waiters takes the stored result, since a waiter added then
        // could be missed.
        if (load->result)
            co_return *load->result;
        fw::Completion<bool> done;
        load->waiters.append(done);
        // Nothing after this wait touches a member, so the caller may resume even when the
        // destructor is what ended the wait.
        auto waiting = done.awaiter();
        const bool ended = co_await waiting;
        co_return ended;
    }
    // A mark on either key refuses the whole word. This path leaves the marks in place, so the
    // word stays refused until clearCancelledRequests() runs or a load using the same key ends.
    if (m_cancelledRequests.contains(key) || (!example.isEmpty() && m_cancelledRequests.contains(example))) {
        progressiveAudioLog(QStringLiteral("请求已取消，跳过预加载: ") + word->text());
        co_return false;
    }
    auto load = std::make_shared<SharedLoad>();
    // The entry must be in place before the first co_await, so that a second request arriving
    // during the load joins it instead of starting another. The same object goes under both keys,
    // which lets isLoading() answer for the word and for the example.
    m_loadingRequests.insert(key, load);
    if (!example.isEmpty())
        m_loadingRequests.insert(example, load);

    // A QPointer turns null when its QObject is destroyed, which tells the resumed coroutine
    // whether members still exist.
    QPointer<ProgressiveLearningAudioService> self(this);
    // Read before the wait: the service may be gone when the load ends.
    const bool hasSpeech = bool(m_speech);
    QCoro::Task<bool> perform = _performLoadAudio(word, key, example, languageOf(word->text()));
    const bool ready = co_await std::move(perform);
    // A caller that joined the load learns whether it failed with an error: a load that ended
    // without one counts as ready for them, a failure never does.
    const bool failed = !ready && hasSpeech && !(self && m_cancelledRequests.contains(key));
    // If the word is cancelled mid-load, `ready` is false but so is `failed`: the owner returns
    // false while joined callers get true. After an exception without a cancel mark both sides get
    // false. The result is stored before the waiters are notified, so that a new caller does not
    // append to the list being walked.
    load->result = !failed;
    for (fw::Completion<bool> &waiter : load->waiters)
        waiter.complete(!failed);
    load->waiters.clear();
    if (self) {
        // Removal checks identity because two words can share an example. If B's load replaced A's
        // entry under that sentence, A's end finds B's load there and must leave it.
        if (m_loadingRequests.value(key) == load)
            m_loadingRequests.remove(key);
        if (!example.isEmpty() && m_loadingRequests.value(example) == load)
            m_loadingRequests.remove(example);
        // The marks go only now, because `failed` above still had to read them. Dropping them lets
        // the next request for this word load afresh.
        m_cancelledRequests.remove(key);
        if (!example.isEmpty())
            m_cancelledRequests.remove(example);
    }
    co_return ready;
}

// Loads the word, pauses, then loads the example and pauses again. After each wait it checks first
// that the service exists and then, where a cancel matters, the marks.
QCoro::Task<bool> ProgressiveLearningAudioService::_performLoadAudio(
    ProgressiveWordPtr word, QString key, QString example, QString language)
{
    QPointer<ProgressiveLearningAudioService> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    const QString text = word->text();
    const QString sentence = progressiveAudioExample(*word->wordData);
    try {
        if (!speech)
            co_return false;
        progressiveAudioLog(QStringLiteral("开始预加载单词音频: ") + text);
        QCoro::Task<bool> wordLoad = speech->preloadAudio(text, language, std::nullopt, currentRate());
        co_await std::move(wordLoad);
        // This test must precede the lookup below, since m_cancelledRequests belongs to the
        // service.
        if (!self)
            co_return false;
        // A cancelled word ends the load with false and its example is never requested.
        if (m_cancelledRequests.contains(key)) {
            progressiveAudioLog(QStringLiteral("单词音频请求在加载过程中被取消: ") + text);
            co_return false;
        }
        co_await fw::Clock::instance().sleep(200);
        if (!self)
            co_return false;
        if (!sentence.isEmpty()) {
            // From here on the word has been loaded, so cancelling gives up only the example and
            // the answer stays true. A cancel during the first load thus yields false, while one
            // during the pause yields true.
            if (m_cancelledRequests.contains(example)) {
                progressiveAudioLog(QStringLiteral("例句音频请求已取消: ") + sentence);
                co_return true;
            }
            progressiveAudioLog(QStringLiteral("开始预加载例句音频: ") + sentence);
            QCoro::Task<bool> exampleLoad
                = speech->preloadAudio(sentence, kProgressiveAudioRu, std::nullopt, currentRate());
            co_await std::move(exampleLoad);
            if (!self)
                co_return true;
            if (m_cancelledRequests.contains(example)) {
                progressiveAudioLog(QStringLiteral("例句音频请求在加载过程中被取消: ") + sentence);
                co_return true;
            }
            co_await fw::Clock::instance().sleep(200);
            if (!self)
                co_return true;
        }
        progressiveAudioLog(QStringLiteral("单词音频全部准备完毕: ") + text);
        co_return true;
    } catch (const std::exception &e) {
        // Exceptions from both loads land here, so a failing example makes the result false
        // although the word's load had already ended.
        progressiveAudioLog(QStringLiteral("确保单词音频准备异常: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    co_return false;
}

void ProgressiveLearningAudioService::cancelAudioRequest(const ProgressiveLearningWord &word)
{
    // Marks the request without interrupting a call already in progress; a running load notices at
    // its next check. With no load running, the mark makes the next ensureWordAudioReady() for
    // this word return false. The example needs its own mark because the later checks read only
    // that key.
    m_cancelledRequests.insert(wordKey(*word.wordData));
    const QString example = exampleKey(*word.wordData);
    if (!example.isEmpty())
        m_cancelledRequests.insert(example);
    progressiveAudioLog(QStringLiteral("取消音频预加载请求: ") + word.text());
}

QCoro::Task<> ProgressiveLearningAudioService::autoPlayCurrentWord(ProgressiveWordPtr word)
{
    if (!word || word->text().isEmpty() || !m_speech)
        co_return;
    // The function is tested before it is called because calling an empty std::function throws.
    // The setting is read once, before the pause, so switching it off during the pause does not
    // stop this playback.
    if (!m_autoPlay || !m_autoPlay()) {
        progressiveAudioLog(QStringLiteral("自动播放已禁用，跳过播放"));
        co_return;
    }
    QPointer<ProgressiveLearningAudioService> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    co_await fw::Clock::instance().sleep(200);
    // currentRate() and its member access depend on this check. Everything after it uses locals,
    // so no further check follows the later waits.
    if (!self)
        co_return;
    const QString text = word->text();
    const QString language = languageOf(text);
    const std::optional<double> rate = currentRate();
    progressiveAudioLog(QStringLiteral("自动播放当前单词: ") + text);
    try {
        QCoro::Task<bool> load = speech->preloadAudio(text, language, std::nullopt, rate);
        // Waiting for the preload before speaking, with the same text, language and rate, keeps
        // the two steps in order; an exception from the preload skips the playback.
        co_await std::move(load);
        QCoro::Task<bool> speak = speech->speak(text, language, rate);
        co_await std::move(speak);
    } catch (const std::exception &e) {
        progressiveAudioLog(QStringLiteral("自动播放单词发音异常: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
}

QCoro::Task<> ProgressiveLearningAudioService::stopAudio()
{
    if (!m_speech)
        co_return;
    // The local copy keeps the playback object alive until the stop completes, whatever happens to
    // the service.
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    try {
        QCoro::Task<> stop = speech->stop();
        co_await std::move(stop);
    } catch (const std::exception &e) {
        progressiveAudioLog(QStringLiteral("停止播放失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
}
