// The read-aloud machine of the reader: word rules, paragraph chains, word tracking, scrolling,
// preloading and rate.
#include "modules/reading/detail/reading_detail_controller.h"

#include "base/failure_text.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/toast_layer.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts_preload_manager.h"
#include "modules/reading/detail/widgets/article_paragraph_widget.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/toasts/toast_bar.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <QCoroTimer>

#include <algorithm>
#include <cmath>

// ---- Words, estimates and tracking rules ----

QStringList ReadingDetailController::wordsOf(const QString &text)
{
    // Keeps the word runs in text order and drops what lies between them. The position in this
    // list is the word index used by the precise mode.
    QStringList out;
    for (const ParagraphRun &run : ArticleParagraphWidget::splitRuns(text))
        if (run.isWord)
            out << run.text;
    return out;
}

QList<int> ReadingDetailController::wordStartsOf(const QString &text)
{
    // A start is recorded where a word character follows a non-word character or the beginning of
    // the text. If comma and space are no word characters, "Да, нет" gives 0 and 4. The offsets
    // are UTF-16 units, the same unit as the text length they are later compared with.
    QList<int> starts;
    bool inWord = false;
    for (int i = 0; i < text.size(); ++i) {
        const bool word = ArticleParagraphWidget::isWordChar(text.at(i));
        if (word && !inWord)
            starts << i;
        inWord = word;
    }
    return starts;
}

qint64 ReadingDetailController::timeEstimateMs(const QString &paragraph, double rate)
{
    // Counts pieces between single spaces, so a double space adds one and an empty text still
    // counts as one.
    const qsizetype words = paragraph.split(QLatin1Char(' ')).size();
    const double perMinute = (1.0 - rate * 0.5) * 120.0;
    // Written as a negated test so that NaN is caught along with zero and negative speeds;
    // dividing by them would give no usable time.
    if (!(perMinute > 0))
        return estimateMaxMs;
    // Ten words at rate 0 make 10 / 120 * 60 = 5 seconds, so 5000 ms before the limits. Part
    // seconds are rounded up.
    const double seconds = std::ceil(double(words) / perMinute * 60.0);
    return std::clamp<qint64>(qint64(seconds) * 1000, estimateMinMs, estimateMaxMs);
}

qint64 ReadingDetailController::trackingDurationMs(int words, double readingRate)
{
    // The speed is held between 60 and 240 words a minute, so the division can't fail. Ten words
    // at rate 0 give 5000 ms before the final limits. It stands in for the length of the audio
    // when the player reports none.
    const double perMinute = std::clamp((1.0 - readingRate * 0.5) * 120.0, 60.0, 240.0);
    const qint64 total = qint64(std::llround(double(words) / perMinute * 60.0 * 1000.0));
    return std::clamp(total, trackingMinMs, trackingMaxMs);
}

int ReadingDetailController::spokenWordAt(const QList<int> &starts, int length, qint64 positionMs, qint64 totalMs)
{
    // No words or no known length means no word can be marked, and the division below needs a
    // positive total.
    if (starts.isEmpty() || totalMs <= 0)
        return -1;
    const double progress = std::clamp(double(positionMs) / double(totalMs), 0.0, 1.0);
    // Assumes that speech moves through the characters evenly. With starts 0 and 6, length 11 and
    // half the time gone, c is floor(5.5) = 5, still the first word; at 60 percent it is 6, the
    // second.
    const int c = int(std::floor(double(length) * progress));
    // A word owns the characters up to the next start, so the space after it still marks it, and
    // the last word runs to the end.
    for (int i = 0; i < starts.size(); ++i)
        if (starts[i] <= c && (i == starts.size() - 1 || c < starts[i + 1]))
            return i;
    // Reached when c lies before the first word, for example on an opening quotation mark.
    return -1;
}

// ---- Services ----

void ReadingDetailController::_showParagraphNote(int number)
{
    // Each paragraph's note takes the place of the one before: short paragraphs would otherwise
    // stack a note each over the text.
    const QString prefix = QStringLiteral("正在朗读第");
    // The shared prefix matches a note of any paragraph number, while other toasts stay. Without a
    // window there is nothing to dismiss.
    if (fw::AppWindow *window = fw::AppWindow::current(); window && window->toastLayer()) {
        for (QWidget *toast : window->toastLayer()->toasts()) {
            auto *bar = qobject_cast<ToastBar *>(toast);
            if (bar && bar->message().startsWith(prefix))
                window->toastLayer()->dismiss(bar);
        }
    }
    ToastUtils::showInfo(prefix + QString::number(number) + QStringLiteral("段"));
}

void ReadingDetailController::setAudioPlayer(TtsAudioPlayer *player)
{
    // The flag tells a player set to null apart from one never set: after setting null, _player()
    // returns null and doesn't search the container.
    m_player = player;
    m_playerSet = true;
}

void ReadingDetailController::setBatchPreloader(BatchPreloader preloader)
{
    m_batchPreloader = std::move(preloader);
}

TtsAudioPlayer *ReadingDetailController::_player() const
{
    if (m_playerSet)
        return m_player.data();
    // Looked up on each call rather than kept, so a player registered later is found. Callers must
    // handle null.
    return fw::Container::instance().tryFind<TtsAudioPlayer>();
}

std::shared_ptr<SpeechPlayback> ReadingDetailController::_speech()
{
    // Made on first use and then shared. The coroutines hold their own shared pointer, which keeps
    // the playback alive across their waits.
    if (!m_speech)
        m_speech = makeHybridSpeechPlayback();
    return m_speech;
}

// ---- Chains ----

quint64 ReadingDetailController::_beginChain()
{
    // Counts starts only, while m_chain also moves when a chain ends; _completePlayback() depends
    // on that difference.
    ++m_chainStarts;
    _isCancelled = false;
    // The new number makes every earlier chain fail _chainAlive(), even though the cancel flag has
    // just been cleared.
    return ++m_chain;
}

bool ReadingDetailController::_chainAlive(quint64 chain) const
{
    // To be asked again after each wait, since a stop, a new run or the closing of the page can
    // come in between.
    return !closed() && chain == m_chain && !_isCancelled;
}

void ReadingDetailController::_endChain()
{
    _isCancelled = true;
    // The number moves as well as the flag, so the ended chain stays dead once a later
    // _beginChain() clears the flag.
    ++m_chain;
}

void ReadingDetailController::_markStopped(bool clearHighlight)
{
    // Resets only what the views show. The chain number and the paragraph index stay, so ending a
    // running chain is a separate step through _endChain().
    isPlaying.set(false);
    playbackStatus.set(QString());
    isReadingSession.set(false);
    if (clearHighlight)
        highlightedParagraphIndex.set(-1);
}

QCoro::Task<> ReadingDetailController::_runChain(quint64 chain, bool isLooping)
{
    // The controller can be destroyed during a wait. The guarded pointer lives in the coroutine's
    // frame and must be tested before any member is touched again.
    QPointer<ReadingDetailController> self(this);
    if (paragraphs.isEmpty()) {
        // Nothing to read: the run ends where it began rather than showing "正在朗读" for ever.
        _markStopped(true);
        co_return;
    }
    bool looping = isLooping;
    // Each step decides the next; a loop rather than nested awaits, so a looped paragraph read
    // for an hour holds one frame.
    while (self && _chainAlive(chain)) {
        std::optional<NextStep> next;
        // Read anew for each step, so a change of mode takes effect with the next paragraph.
        const bool precise = isPrecisionMode();
        // C++ doesn't allow co_await inside a catch block, so the exception is carried out of it
        // and handled below, where stopAudio() can be awaited.
        std::exception_ptr failure;
        try {
            auto step = precise ? _playNextParagraphPrecision(chain, looping) : _playNextParagraph(chain, looping);
            next = co_await std::move(step);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            const QString logged = fw::describeException(failure);
            LogUtils::printErrorStack(
                (precise ? QStringLiteral("精准播放失败: ") : QStringLiteral("播放段落失败: ")) + logged, logged,
                precise ? QStringLiteral("ReadingDetailController._playNextParagraphPrecision")
                        : QStringLiteral("ReadingDetailController._playNextParagraph"));
            // The engine's own words stay in the log.
            ToastUtils::showError((precise ? QStringLiteral("播放失败: ") : QStringLiteral("播放段落失败: "))
                + FailureText::forError(failure));
            // Only the chain in charge may stop the audio; a failed older chain would otherwise
            // end the run that replaced it.
            if (chain == m_chain) {
                auto stopping = stopAudio();
                co_await std::move(stopping);
            }
            co_return;
        }
        // An empty step means that the run finished, failed or was cancelled. The state was dealt
        // with where that happened, so nothing is reset here.
        if (!next)
            co_return;
        looping = next->isLooping;
    }
}

std::optional<int> ReadingDetailController::_enterParagraph(quint64 chain, bool isLooping)
{
    if (paragraphs.isEmpty())
        return std::nullopt;
    // The index moves before it is used, so a run meant to start at paragraph 0 must begin with
    // -1. With three paragraphs, moving on from 2 gives 3, which is past the end and completes the
    // run. A looping step keeps the index.
    if (!isLooping)
        currentParagraphIndex.set(currentParagraphIndex() + 1);
    const int index = currentParagraphIndex();
    if (index >= paragraphs.size()) {
        _completePlayback();
        return std::nullopt;
    }
    if (index < 0 || !_chainAlive(chain))
        return std::nullopt;
    return index;
}

QCoro::Task<std::optional<ReadingDetailController::NextStep>> ReadingDetailController::_playNextParagraph(
    quint64 chain, bool isLooping)
{
    QPointer<ReadingDetailController> self(this);
    const std::optional<int> next = _enterParagraph(chain, isLooping);
    if (!next)
        co_return std::nullopt;
    const int index = *next;
    // A copy, so the text being spoken doesn't change if the list is replaced during the waits
    // below.
    const QString text = paragraphs()[index];
    const int number = index + 1;
    _applyPlaybackRate();
    std::shared_ptr<SpeechPlayback> speech = _speech();
    auto speaking = speech->speak(text, QStringLiteral("ru"), readingRate());
    const bool started = co_await std::move(speaking);
    // A stop or a new run may have come while the speech was starting; going on would overwrite
    // the state of that newer run.
    if (!self || !_chainAlive(chain))
        co_return std::nullopt;
    // The run is ended here and an empty step returned, so _runChain() leaves without stopping a
    // second time.
    if (!started) {
        _stopWordTracking();
        playbackStatus.set(QString());
        highlightedParagraphIndex.set(-1);
        ToastUtils::showError(QStringLiteral("段落朗读失败，请重试"));
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return std::nullopt;
    }
    // Status, highlight and word tracking wait until speech has really started, so a failed start
    // never marks this paragraph.
    playbackStatus.set(QStringLiteral("正在朗读第%1段...").arg(number));
    highlightedParagraphIndex.set(index);
    _startWordTracking(text);
    _scrollToCurrentParagraph();
    _preloadNextParagraphs();
    _showParagraphNote(number);

    auto waiting = _waitForParagraphCompletion(chain, number);
    co_await std::move(waiting);
    // The wait returns normally after a finish, a timeout or a cancelled start, so only this test
    // decides whether the chain goes on.
    if (!self || !_chainAlive(chain) || !isPlaying() || !isReadingSession())
        co_return std::nullopt;
    auto pausing = _countDownPause(chain);
    const bool goOn = co_await std::move(pausing);
    if (!self || !goOn)
        co_return std::nullopt;
    // The mode is read after the pause, so switching to or from single loop during the countdown
    // still counts.
    co_return NextStep{ playMode() == PlayMode::loopSingle };
}

QCoro::Task<bool> ReadingDetailController::_countDownPause(quint64 chain)
{
    QPointer<ReadingDetailController> self(this);
    const int seconds = intervalSeconds();
    // No interval means no pause, and the chain goes on at once.
    if (seconds <= 0)
        co_return true;
    // An interval of 3 shows 3, 2 and 1, each for a second. The test before each second lets a
    // stop end the countdown early.
    for (int k = seconds; k >= 1; --k) {
        if (!_chainAlive(chain) || !isPlaying())
            co_return false;
        playbackStatus.set(QStringLiteral("句间停顿 %1秒...").arg(k));
        co_await fw::Clock::instance().sleep(1000);
        if (!self)
            co_return false;
    }
    // Catches a stop during the last second, after which the loop doesn't test again.
    co_return _chainAlive(chain) && isPlaying();
}

QCoro::Task<> ReadingDetailController::_waitForParagraphCompletion(quint64 chain, int number)
{
    QPointer<ReadingDetailController> self(this);
    std::shared_ptr<SpeechPlayback> speech = _speech();
    bool playing = false;
    // Speech may be accepted before it is heard, so the state is polled for a limited number of
    // checks.
    for (int check = 0; check < startChecks; ++check) {
        if (speech->ttsState() == TtsState::playing) {
            playing = true;
            break;
        }
        co_await fw::Clock::instance().sleep(startCheckMs);
        if (!self || !_chainAlive(chain)) {
            if (self)
                LogUtils::printLog(logTag, QStringLiteral("等待播放开始时检测到取消标志，退出等待"));
            co_return;
        }
    }
    // The loop ends on a sleep, so the state is looked at once more before falling back on the
    // estimate.
    if (!playing && speech->ttsState() == TtsState::playing)
        playing = true;
    if (playing) {
        LogUtils::printLog(logTag, QStringLiteral("开始等待段落播放完成（段落%1）").arg(number));
        auto waiting = speech->waitForCompletion(paragraphTimeoutMs);
        // False means the time ran out. Both results return normally, so one stuck paragraph can't
        // hold up the rest.
        const bool ended = co_await std::move(waiting);
        if (!self)
            co_return;
        LogUtils::printLog(logTag,
            ended ? QStringLiteral("✅ 段落%1播放完成").arg(number)
                  : QStringLiteral("⚠️ 等待播放完成超时（120秒），强制继续下一段"),
            QStringLiteral("completion"));
        co_return;
    }
    LogUtils::printLog(logTag, QStringLiteral("等待2秒后TTS仍未开始播放，使用时间估算备用方案"));
    // An index out of range gives an empty text, for which the estimate still yields a bounded
    // wait.
    const int index = currentParagraphIndex();
    const QString text = index >= 0 && index < paragraphs.size() ? paragraphs()[index] : QString();
    auto estimating = _waitWithTimeEstimation(chain, text);
    co_await std::move(estimating);
}

QCoro::Task<> ReadingDetailController::_waitWithTimeEstimation(quint64 chain, QString paragraph)
{
    QPointer<ReadingDetailController> self(this);
    // The paragraph is taken by value: a reference in a coroutine could outlive the string it
    // names.
    const qint64 total = timeEstimateMs(paragraph, _speech()->rate());
    qint64 waited = 0;
    while (waited < total) {
        if (!_chainAlive(chain))
            co_return;
        // Sleeping in slices lets a cancelled chain leave after one slice at most instead of the
        // full estimate. The last slice is cut to what remains.
        const qint64 slice = std::min(estimateSliceMs, total - waited);
        co_await fw::Clock::instance().sleep(slice);
        if (!self)
            co_return;
        waited += slice;
    }
}

QCoro::Task<std::optional<ReadingDetailController::NextStep>> ReadingDetailController::_playNextParagraphPrecision(
    quint64 chain, bool isLooping)
{
    QPointer<ReadingDetailController> self(this);
    const std::optional<int> next = _enterParagraph(chain, isLooping);
    if (!next)
        co_return std::nullopt;
    const int index = *next;
    const QString text = paragraphs()[index];
    const int number = index + 1;
    _applyPlaybackRate();
    // Unlike the whole-paragraph mode, status and highlight are set before any speech starts, so
    // they hold even if a word fails.
    playbackStatus.set(QStringLiteral("正在朗读第%1段...").arg(number));
    highlightedParagraphIndex.set(index);
    _scrollToCurrentParagraph();
    _preloadNextParagraphs();
    // Must be read before the next line, which sets the word index to -1.
    const int remembered = currentWordIndex();
    _stopWordTracking();

    const QStringList words = wordsOf(text);
    if (words.isEmpty()) {
        // Nothing to speak: on to the next paragraph (even when looping, which would spin on this
        // one), after yielding so that the chain never holds the event loop.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        if (!self || !_chainAlive(chain))
            co_return std::nullopt;
        co_return NextStep{ false };
    }
    // A looping step resumes at the remembered word, so index 4 in a ten-word paragraph starts
    // with the fifth word. After a full pass the index is -1, and the next loop starts from the
    // first word.
    int first = 0;
    if (isLooping && remembered >= 0 && remembered < words.size())
        first = remembered;
    else
        currentWordIndex.set(0);
    _showParagraphNote(number);

    std::shared_ptr<SpeechPlayback> speech = _speech();
    for (int w = first; w < words.size(); ++w) {
        // Both are tested before each word, so a pause or stop takes effect between words at the
        // latest.
        if (!_chainAlive(chain) || !isPlaying())
            co_return std::nullopt;
        currentWordIndex.set(w);
        auto speaking = speech->speak(words[w], QStringLiteral("ru"), readingRate());
        const bool started = co_await std::move(speaking);
        if (!self)
            co_return std::nullopt;
        // A word that fails is only logged; the loop still waits for completion and then takes the
        // next word.
        if (!started)
            LogUtils::printLog(logTag, QStringLiteral("单词播放失败: ") + words[w]);
        if (!_chainAlive(chain))
            co_return std::nullopt;
        auto waiting = speech->waitForCompletion(paragraphTimeoutMs);
        co_await std::move(waiting);
        if (!self || !_chainAlive(chain))
            co_return std::nullopt;
    }
    // Playback may have been switched off during the last word, which the test at the top of the
    // loop no longer sees.
    if (!isPlaying()) {
        currentWordIndex.set(-1);
        co_return std::nullopt;
    }
    if (intervalSeconds() > 0) {
        // Keeps the last word marked throughout the countdown.
        currentWordIndex.set(int(words.size()) - 1);
        auto pausing = _countDownPause(chain);
        const bool goOn = co_await std::move(pausing);
        if (!self)
            co_return std::nullopt;
        if (!goOn) {
            // A pause broken off by a new chain leaves the word to that chain.
            if (chain == m_chain || closed())
                currentWordIndex.set(-1);
            co_return std::nullopt;
        }
    }
    currentWordIndex.set(-1);
    if (!_chainAlive(chain) || !isPlaying())
        co_return std::nullopt;
    co_return NextStep{ playMode() == PlayMode::loopSingle };
}

void ReadingDetailController::_completePlayback()
{
    // The finished text stays in the status until the delayed call below clears it. The chain
    // number isn't touched: the empty step from _enterParagraph() ends the chain.
    isPlaying.set(false);
    playbackStatus.set(QStringLiteral("朗读完成"));
    isReadingSession.set(false);
    highlightedParagraphIndex.set(-1);
    ToastUtils::showSuccess(QStringLiteral("文章朗读已完成"));
    // A chain begun (or the page closed) within the 2 s must not be marked completed.
    const quint64 starts = m_chainStarts;
    fw::Clock::instance().singleShot(completedDelayMs, this, [this, starts] {
        if (closed() || starts != m_chainStarts)
            return;
        isCompleted.set(true);
        playbackStatus.set(QString());
    });
}

// ---- Word tracking, scrolling, preloading, rate ----

void ReadingDetailController::_startWordTracking(const QString &text)
{
    // Drops the earlier subscription first, so two texts never report word indexes at the same
    // time.
    _stopWordTracking();
    try {
        TtsAudioPlayer *player = _player();
        if (!player)
            return;
        _wordStartPositions = wordStartsOf(text);
        // The full length, punctuation and spaces included, because progress is spread over all
        // the characters.
        m_trackedLength = int(text.size());
        // Returns with the index still at -1, so nothing is marked in a text without words.
        if (_wordStartPositions.isEmpty())
            return;
        currentWordIndex.set(0);
        _wordTrackingSubscription
            = player->position.subscribe(this, [this](const qint64 &position) { _onPlayerPosition(position); });
    } catch (...) {
        LogUtils::printLog(logTag,
            QStringLiteral("单词跟踪启动失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
        // Clears whatever was half set up. The paragraph is still read, only without a moving word
        // mark.
        _stopWordTracking();
    }
}

void ReadingDetailController::_stopWordTracking(bool keepIndex)
{
    if (!_wordTrackingSubscription.isDisposed())
        _wordTrackingSubscription.dispose();
    // With keepIndex the updates end but the last word stays, where _playNextParagraphPrecision()
    // can pick it up for a looping step.
    if (keepIndex)
        return;
    currentWordIndex.set(-1);
    // With no starts left, _onPlayerPosition() ignores any position that still arrives.
    _wordStartPositions.clear();
}

void ReadingDetailController::_onPlayerPosition(qint64 positionMs)
{
    if (positionMs < 0 || _wordStartPositions.isEmpty())
        return;
    TtsAudioPlayer *player = _player();
    qint64 total = player ? player->duration() : 0;
    // The player may not know its length yet; the estimate from word count and rate then serves
    // for this position, and the real length takes over once it is reported.
    if (total < 1)
        total = trackingDurationMs(int(_wordStartPositions.size()), readingRate());
    currentWordIndex.set(spokenWordAt(_wordStartPositions, m_trackedLength, positionMs, total));
}

void ReadingDetailController::_scrollToCurrentParagraph()
{
    try {
        QAbstractScrollArea *area = scrollController.area();
        if (!area || isUserScrolling())
            return;
        const qint64 now = fw::Clock::instance().nowMs();
        // Steps that follow each other quickly don't stack animations. The time is stored only
        // when a scroll goes ahead, so a skipped one doesn't lengthen the wait.
        if (now - _lastScrollTime < scrollThrottleMs)
            return;
        _lastScrollTime = now;
        QScrollBar *bar = area->verticalScrollBar();
        const int index = currentParagraphIndex();
        const int viewport = area->viewport()->height();
        // A guess for when no card is found: all paragraphs count as equally high and the current
        // one is centred. Were that height 200 and the viewport 600, index 3 would give 600 - 300
        // + 100 = 400.
        int target = index * assumedParagraphHeight - viewport / 2 + assumedParagraphHeight / 2;
        auto *scroll = qobject_cast<QScrollArea *>(area);
        QWidget *content = scroll ? scroll->widget() : nullptr;
        QWidget *card = content ? content->findChild<QWidget *>(getParagraphKey(index)) : nullptr;
        if (card && card->isVisibleTo(content)) {
            const int top = card->mapTo(content, QPoint(0, 0)).y();
            // Leaves 30 percent of the free height above the card. With a viewport of 800, a card
            // of 300 and a top of 1000 the target is 1000 - 150 = 850.
            target = top - int(0.3 * (viewport - card->height()));
        }
        // The first and last paragraphs can ask for a place outside the range, and the animation
        // should end on one the bar can reach.
        target = std::clamp(target, 0, bar->maximum());
        // Owned by the bar, so it goes with it when the page is rebuilt. Setting the value this
        // way doesn't emit sliderPressed, so it isn't taken for the user's scrolling.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(scrollAnimationMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(target);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } catch (...) {
    }
}

void ReadingDetailController::_preloadNextParagraphs()
{
    const int i = currentParagraphIndex();
    QStringList next;
    // Near the end fewer texts are gathered, and after the last paragraph none. The test for k
    // covers an index below -1.
    for (int k = i + 1; k <= i + preloadAhead && k < paragraphs.size(); ++k)
        if (k >= 0)
            next << paragraphs()[k];
    if (next.isEmpty())
        return;
    BatchPreloader preloader = m_batchPreloader;
    // A preloader that was set replaces this default, which looks the manager up when it runs and
    // does nothing without one.
    if (!preloader)
        preloader = [](QStringList texts) -> QCoro::Task<> {
            QPointer<TtsPreloadManager> manager = fw::Container::instance().tryFind<TtsPreloadManager>();
            if (!manager)
                co_return;
            auto preloading = manager->preloadBatch(texts);
            co_await std::move(preloading);
        };
    // Captures nothing and takes both values as parameters: these are copied into the coroutine's
    // frame, while captures would vanish with the lambda at the end of this function.
    auto guarded = [](BatchPreloader run, QStringList texts) -> QCoro::Task<> {
        try {
            auto preloading = run(texts);
            co_await std::move(preloading);
        } catch (...) {
            const QString error = fw::describeException(std::current_exception());
            LogUtils::printErrorStack(QStringLiteral("动态预加载段落异常: ") + error, error,
                QStringLiteral("ReadingDetailController._preloadNextParagraphs"));
        }
    };
    // Not awaited, so reading goes on while texts load, and a failure ends in the log instead of
    // breaking the chain.
    fw::fireAndForget(guarded(preloader, next), QStringLiteral("ReadingDetailController._preloadNextParagraphs"));
}

void ReadingDetailController::_applyPlaybackRate()
{
    TtsAudioPlayer *player = _player();
    if (!player)
        return;
    try {
        // The reading rate is an offset from normal speed: -0.5, 0 and 0.5 become 0.5, 1.0 and
        // 1.5.
        fw::fireAndForget(player->setPlaybackRate(readingRate() + 1.0), QStringLiteral("ReadingDetailController.rate"));
    } catch (...) {
    }
}

void ReadingDetailController::setReadingRate(double rate)
{
    // NaN and infinity become 0, since std::clamp would let NaN through; finite values are
    // limited, so 0.8 becomes 0.5.
    const double r = std::isfinite(rate) ? std::clamp(rate, -0.5, 0.5) : 0.0;
    readingRate.set(r);
    // The speech engine gets the offset itself, while the player gets the factor from
    // _applyPlaybackRate(), which also runs before each paragraph.
    fw::fireAndForget(_speech()->setRate(r), QStringLiteral("ReadingDetailController.setReadingRate"));
    _applyPlaybackRate();
}
