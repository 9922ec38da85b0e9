// The reader's read-aloud operations, its steering and the intensive listening sheet.
#include "modules/reading/detail/reading_detail_controller.h"

#include "base/failure_text.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/services/app_audio_service.h"
#include "global/services/speech_playback.h"
#include "modules/reading/detail/widgets/intensive_listening_player.h"
#include "modules/reading/widgets/reading_palette.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <QCoroTask>

// ---- Operations ----

QCoro::Task<> ReadingDetailController::readArticle(Article a)
{
    // Works as a toggle: a call while speech is playing stops it and returns, otherwise a new
    // chain starts. self is checked again after a wait because the controller may be destroyed
    // while the coroutine is suspended.
    QPointer<ReadingDetailController> self(this);
    // _closeIntensiveSheet moves the sheet token on, so the sheet's own clean-up in
    // toggleIntensivePlayer returns early and its resets are done here. That clean-up would also
    // call stopAudio and cut off the reading about to start.
    if (isIntensivePlayerOpen()) {
        _closeIntensiveSheet();
        isIntensivePlayerOpen.set(false);
        playMode.set(PlayMode::sequence);
        intervalSeconds.set(0);
    }
    isPrecisionMode.set(false);
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return;
    }
    std::exception_ptr failure;
    try {
        // After a finished run the index goes back to -1, because the chain below steps on before
        // it reads: -1 becomes 0, the first paragraph.
        if (isCompleted()) {
            currentParagraphIndex.set(-1);
            isCompleted.set(false);
        }
        const quint64 chain = _beginChain();
        if (paragraphs.isEmpty())
            _initParagraphs(a);
        // An exception from the foreground service is swallowed, so the article is read even when
        // that service cannot start.
        try {
            AppAudioService *audio = AppAudioService::to();
            if (!audio)
                audio = &fw::Container::instance().put<AppAudioService>(
                    std::make_unique<AppAudioService>(_speech(), nullptr));
            QPointer<AppAudioService> guard(audio);
            auto starting = audio->startForeground(QStringLiteral("文章朗读中"), a.title, AudioType::article);
            co_await std::move(starting);
        } catch (...) {
        }
        if (!self || !_chainAlive(chain))
            co_return;
        isReadingSession.set(true);
        isPlaying.set(true);
        playMode.set(PlayMode::sequence);
        auto running = _runChain(chain, false);
        co_await std::move(running);
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is stored and the report
        // and the stop follow after the block.
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    _reportFailure(QStringLiteral("朗读失败"), failure, QStringLiteral("readArticle"));
    auto stopping = stopAudio();
    co_await std::move(stopping);
}

QCoro::Task<> ReadingDetailController::readParagraph(QString text)
{
    // Speaks one text outside the chain. A call while something plays only stops it, so starting
    // the paragraph then takes a second call.
    QPointer<ReadingDetailController> self(this);
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return;
    }
    std::exception_ptr failure;
    bool started = false;
    // A single paragraph is no chain, but it ends the one that may be paused.
    _endChain();
    // Read after _endChain, this marks the paragraph's generation; a later stop or chain changes
    // m_chain, and the code after the wait then leaves the newer state alone.
    const quint64 chain = m_chain;
    try {
        isReadingSession.set(false);
        isPlaying.set(true);
        playbackStatus.set(QStringLiteral("正在朗读段落..."));
        _applyPlaybackRate();
        std::shared_ptr<SpeechPlayback> speech = _speech();
        auto speaking = speech->speak(text, QStringLiteral("ru"), readingRate());
        started = co_await std::move(speaking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || closed() || chain != m_chain)
        co_return;
    // An exception is logged and shown, true leaves isPlaying set and returns, false only shows a
    // message. Both failures go on to stopAudio.
    if (failure) {
        _reportFailure(QStringLiteral("段落朗读失败"), failure, QStringLiteral("readParagraph"));
    } else if (started) {
        ToastUtils::showInfo(QStringLiteral("正在朗读当前段落"));
        co_return;
    } else {
        ToastUtils::showError(QStringLiteral("段落朗读失败"));
    }
    auto stopping = stopAudio();
    co_await std::move(stopping);
}

QCoro::Task<> ReadingDetailController::stopAudio(bool clearHighlight)
{
    QPointer<ReadingDetailController> self(this);
    // A QCoro task runs at once up to its first suspension, so a caller that reads m_chain right
    // after calling stopAudio already sees the chain ended. togglePrecisionMode relies on this
    // order.
    _endChain();
    try {
        // A pause passes false: highlightedParagraphIndex then keeps its value and still marks
        // where the reading stood.
        if (clearHighlight) {
            _stopWordTracking();
            highlightedParagraphIndex.set(-1);
        } else {
            _stopWordTracking(true);
        }
        _markStopped(false);
        std::shared_ptr<SpeechPlayback> speech = _speech();
        auto stopping = speech->stop();
        co_await std::move(stopping);
    } catch (...) {
        if (self)
            _markStopped(clearHighlight);
    }
    if (!self)
        co_return;
    if (AppAudioService *audio = AppAudioService::to()) {
        try {
            auto stopping = audio->stopForeground();
            co_await std::move(stopping);
        } catch (...) {
        }
    }
}

QCoro::Task<> ReadingDetailController::togglePlayPause()
{
    // Pauses when playing, starts a finished article over through readArticle, and otherwise
    // resumes at the current paragraph.
    QPointer<ReadingDetailController> self(this);
    if (isPlaying()) {
        auto stopping = stopAudio(false);
        co_await std::move(stopping);
        co_return;
    }
    if (isCompleted()) {
        resetPlayback();
        if (article()) {
            auto reading = readArticle(*article());
            co_await std::move(reading);
        }
        co_return;
    }
    // The chain is run with true below and starts at the current paragraph without stepping on, so
    // -1 has to become 0 first.
    if (currentParagraphIndex() < 0 && !paragraphs.isEmpty())
        currentParagraphIndex.set(0);
    const quint64 chain = _beginChain();
    isPlaying.set(true);
    isReadingSession.set(true);
    auto running = _runChain(chain, true);
    co_await std::move(running);
}

QCoro::Task<> ReadingDetailController::playNext()
{
    auto skipping = _skipParagraph(false);
    co_await std::move(skipping);
}

QCoro::Task<> ReadingDetailController::playPrevious()
{
    auto skipping = _skipParagraph(true);
    co_await std::move(skipping);
}

QCoro::Task<> ReadingDetailController::_skipParagraph(bool back)
{
    QPointer<ReadingDetailController> self(this);
    // The old chain is ended before the engine is stopped; otherwise the end of its speech could
    // let it carry on to the next paragraph while the skip is under way.
    _endChain();
    std::shared_ptr<SpeechPlayback> speech = _speech();
    auto stopping = speech->stop();
    co_await std::move(stopping);
    if (!self || closed())
        co_return;
    isPlaying.set(false);
    // Example for going back: at index 4 the value set is 2 and the chain steps to 3. At 1 or 0 it
    // is -1, which steps to 0, the first paragraph. Going forward leaves the index alone.
    const int i = currentParagraphIndex();
    const quint64 chain = _beginChain();
    isPlaying.set(true);
    isReadingSession.set(true);
    // The chain steps on before reading: one back means two back from here.
    if (back)
        currentParagraphIndex.set(i - 1 < 0 ? -1 : i - 2);
    auto running = _runChain(chain, false);
    co_await std::move(running);
}

QCoro::Task<> ReadingDetailController::playPreviousParagraph()
{
    QPointer<ReadingDetailController> self(this);
    if (!isReadingSession())
        co_return;
    if (currentParagraphIndex() < 1) {
        ToastUtils::showInfo(QStringLiteral("已经是第一段了"));
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        if (!self || closed())
            co_return;
        // Two back, as in _skipParagraph: from 3 the index becomes 1 and the chain reads 2. From
        // 1, the lowest index let through above, it becomes -1 and paragraph 0 is read.
        currentParagraphIndex.set(currentParagraphIndex() - 2);
        isReadingSession.set(true);
        isPlaying.set(true);
        const quint64 chain = _beginChain();
        auto running = _runChain(chain, false);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    _reportFailure(QStringLiteral("播放上一段失败"), failure, QStringLiteral("playPreviousParagraph"));
}

void ReadingDetailController::_reportFailure(const QString &what, std::exception_ptr failure, const QString &where)
{
    const QString logged = fw::describeException(failure);
    LogUtils::printErrorStack(
        what + QStringLiteral(": ") + logged, logged, QStringLiteral("ReadingDetailController.") + where);
    // The engine's own words stay in the log.
    ToastUtils::showError(what + QStringLiteral(": ") + FailureText::forError(failure));
}

void ReadingDetailController::resetPlayback()
{
    // Resets the observable state only and stops neither the engine nor the chain; togglePlayPause
    // calls it once isPlaying is already false.
    currentParagraphIndex.set(-1);
    isCompleted.set(false);
    isPlaying.set(false);
    isReadingSession.set(false);
    playbackStatus.set(QString());
}

void ReadingDetailController::togglePlayMode()
{
    if (playMode() == PlayMode::sequence) {
        playMode.set(PlayMode::loopSingle);
        ToastUtils::showInfo(QStringLiteral("已切换至单句循环"));
    } else {
        playMode.set(PlayMode::sequence);
        ToastUtils::showInfo(QStringLiteral("已切换至顺序播放"));
    }
}

void ReadingDetailController::toggleInterval()
{
    // The pause cycles through 0, 1, 3, 5 and back to 0 seconds. The default branch handles 5 and
    // also brings an unexpected value back to 0.
    switch (intervalSeconds()) {
    case 0:
        intervalSeconds.set(1);
        ToastUtils::showInfo(QStringLiteral("句间停顿 1秒"));
        break;
    case 1:
        intervalSeconds.set(3);
        ToastUtils::showInfo(QStringLiteral("句间停顿 3秒"));
        break;
    case 3:
        intervalSeconds.set(5);
        ToastUtils::showInfo(QStringLiteral("句间停顿 5秒"));
        break;
    default:
        intervalSeconds.set(0);
        ToastUtils::showInfo(QStringLiteral("已关闭句间停顿"));
        break;
    }
}

QCoro::Task<> ReadingDetailController::togglePrecisionMode()
{
    // Switches the mode and, if speech is playing, pauses and resumes it so that the current
    // paragraph starts again under the new mode.
    QPointer<ReadingDetailController> self(this);
    isPrecisionMode.set(!isPrecisionMode());
    ToastUtils::showInfo(
        isPrecisionMode() ? QStringLiteral("已开启精准定位模式") : QStringLiteral("已关闭精准定位模式"));
    if (!isPlaying())
        co_return;
    auto stopping = stopAudio(false);
    // The stop ends the chain before its first wait. A stop, a new chain or the close from here
    // on (during the stop's own waits too) moves the generation on: the restart would undo that
    // stop, pause the new chain or speak after close.
    const quint64 stoppedAt = m_chain;
    co_await std::move(stopping);
    if (!self || closed() || stoppedAt != m_chain)
        co_return;
    co_await fw::Clock::instance().sleep(precisionRestartMs);
    if (!self || closed() || stoppedAt != m_chain)
        co_return;
    auto resuming = togglePlayPause();
    co_await std::move(resuming);
}

// ---- Intensive listening ----

void ReadingDetailController::toggleIntensivePlayer()
{
    // Only opens: a call while the sheet is open does nothing. Closing runs through the sheet's
    // dismissal or _closeIntensiveSheet.
    if (isIntensivePlayerOpen())
        return;
    if (currentParagraphIndex() < 0 && !paragraphs.isEmpty())
        currentParagraphIndex.set(0);
    isIntensivePlayerOpen.set(true);
    isPrecisionMode.set(true);
    ToastUtils::showInfo(QStringLiteral("已进入精听模式"));
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new IntensiveListeningPlayer(this);
    m_intensiveSheet = sheet;
    // Identifies this opening of the sheet. If it gets 5 and _closeIntensiveSheet then raises the
    // counter to 6, the coroutine below finds 5 != 6 and skips its clean-up.
    const quint64 token = ++m_sheetToken;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    QColor barrier = ReadingPalette::black();
    barrier.setAlphaF(0.1f);
    options.barrierColor = barrier;
    options.maxHeightRatio = 0.75;
    options.openDurationMs = intensiveOpenMs;
    options.closeDurationMs = intensiveCloseMs;
    // The lambda captures nothing and gets everything as parameters: these are kept in the
    // coroutine frame, while captures would live in the closure, which is gone once this method
    // returns.
    auto presenting = [](QPointer<ReadingDetailController> self, QPointer<fw::ModalLayer> layer, QWidget *content,
                          fw::ModalOptions opts, quint64 sheetToken) -> QCoro::Task<> {
        if (!layer)
            co_return;
        auto presenting = layer->present(content, opts);
        co_await std::move(presenting);
        // Closed by the reader itself (a whole-article reading) or by the page's close: those
        // did their own clean-up.
        if (!self || self->closed() || sheetToken != self->m_sheetToken)
            co_return;
        // Reached when the sheet ended with its token still current: play mode and pause go back
        // to plain sequential reading, and the speech stops with the sheet.
        self->isIntensivePlayerOpen.set(false);
        self->playMode.set(PlayMode::sequence);
        self->intervalSeconds.set(0);
        fw::fireAndForget(self->stopAudio(), QStringLiteral("ReadingDetailController.intensiveClosed"));
    };
    fw::fireAndForget(presenting(QPointer<ReadingDetailController>(this),
                          QPointer<fw::ModalLayer>(window->modalLayer()), sheet, options, token),
        QStringLiteral("ReadingDetailController.toggleIntensivePlayer"));
}

void ReadingDetailController::_closeIntensiveSheet()
{
    // The token moves before the close is requested, so the presenting coroutine finds it changed
    // however soon it resumes.
    ++m_sheetToken;
    QPointer<QWidget> sheet = m_intensiveSheet;
    m_intensiveSheet = nullptr;
    if (!sheet)
        return;
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(sheet);
}

QCoro::Task<> ReadingDetailController::startIntensiveListening(int index)
{
    QPointer<ReadingDetailController> self(this);
    if (index < 0 || index >= paragraphs.size())
        co_return;
    isPrecisionMode.set(true);
    // Set before the sheet opens: toggleIntensivePlayer turns a negative index into 0, and this
    // keeps the chosen paragraph.
    currentParagraphIndex.set(index);
    if (!isIntensivePlayerOpen())
        toggleIntensivePlayer();
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        if (!self || closed())
            co_return;
    }
    const quint64 chain = _beginChain();
    isPlaying.set(true);
    isReadingSession.set(true);
    playMode.set(PlayMode::loopSingle);
    auto running = _runChain(chain, true);
    co_await std::move(running);
}
