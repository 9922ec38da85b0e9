/*
 * Turns the typed text into a queue of language-tagged segments and speaks them one after another.
 * Text changes pass through _onTextChanged, which counts graphemes and cuts the edited box back to
 * the limit. startReading() validates, stops a running reading, fills _queue and launches
 * _playNext() as a detached coroutine that empties it. _generation ties these together: it must be
 * raised whenever a chain has to end, and a chain compares it after each await. The observables
 * carry progress and count to the views.
 */
#include "modules/tts_text_reader/tts_text_reader_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/speech_playback.h"
#include "utils/graphemes.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <optional>

TtsTextReaderController::TtsTextReaderController(std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : BaseController(parent), _ttsService(speech ? std::move(speech) : makeHybridSpeechPlayback())
{
}

TtsTextReaderController::~TtsTextReaderController() = default;

void TtsTextReaderController::onInit()
{
    BaseController::onInit();
    // The lambda remembers which box changed, because only that box may be cut back.
    for (TextInputController *input : { &mixedController, &zhController, &ruController })
        connect(input, &TextInputController::textChanged, this, [this, input] { _onTextChanged(input); });
    // The count depends on which boxes are in use, so a mode switch changes it without any text
    // changing.
    workers.push_back(isSplitMode.subscribe(this, [this](bool) { _recomputeCharCount(); }));
    _recomputeCharCount();
}

void TtsTextReaderController::onClose()
{
    // A segment being spoken plays to its end; no further one starts.
    ++_generation;
    _queue.clear();
    disconnect(&mixedController, nullptr, this, nullptr);
    disconnect(&zhController, nullptr, this, nullptr);
    disconnect(&ruController, nullptr, this, nullptr);
    BaseController::onClose();
}

qsizetype TtsTextReaderController::getCurrentLength() const
{
    // Counts clusters as a reader sees them, not UTF-16 units: an emoji made of two surrogates
    // counts as one.
    if (isSplitMode())
        return Graphemes::count(zhController.text()) + Graphemes::count(ruController.text());
    return Graphemes::count(mixedController.text());
}

void TtsTextReaderController::_recomputeCharCount()
{
    charCount.set(int(getCurrentLength()));
}

void TtsTextReaderController::_onTextChanged(TextInputController *input)
{
    // setText() below comes back here through textChanged. The flag ends that inner call at once;
    // the outer call does the recount.
    if (_isTrimming)
        return;
    _recomputeCharCount();
    if (getCurrentLength() <= maxChars)
        return;
    _isTrimming = true;
    try {
        qsizetype otherLength = 0;
        if (isSplitMode()) {
            const TextInputController &other = input == &zhController ? ruController : zhController;
            otherLength = Graphemes::count(other.text());
        }
        // The edited box may keep what the other leaves free. With 700 characters in the Chinese
        // box and the other grown to 350, the total is 1050, the allowance 1000 - 700 = 300, and
        // the edited box is cut to 300. The lower bound keeps it from going negative when the
        // other box alone exceeds the limit.
        const qsizetype allowance = qBound<qsizetype>(0, maxChars - otherLength, maxChars);
        if (Graphemes::count(input->text()) > allowance) {
            input->setText(Graphemes::left(input->text(), allowance));
            _throttleToast(inputLimitWarning);
        }
    } catch (...) {
        // The flag has to be cleared on this path too, or later edits would no longer be counted
        // or cut.
        _recomputeCharCount();
        _isTrimming = false;
        throw;
    }
    _recomputeCharCount();
    _isTrimming = false;
}

void TtsTextReaderController::_throttleToast(const QString &message)
{
    // Holding a key down at the limit would otherwise raise a toast per keystroke; further
    // messages within toastLockMs are dropped, not queued.
    if (_toastLocked)
        return;
    _toastLocked = true;
    ToastUtils::showWarning(message);
    fw::Clock::instance().singleShot(toastLockMs, this, [this] { _toastLocked = false; });
}

bool TtsTextReaderController::_validateLengthBeforeStart()
{
    const qsizetype length = getCurrentLength();
    if (length > maxChars) {
        _throttleToast(readLimitWarning);
        return false;
    }
    // Counts the raw text, so input of spaces alone passes here and is caught by the trimmed
    // checks in startReading().
    if (length == 0) {
        ToastUtils::showWarning(QStringLiteral("请输入要朗读的文本"));
        return false;
    }
    return true;
}

QCoro::Task<> TtsTextReaderController::startReading()
{
    if (closed() || !_validateLengthBeforeStart())
        co_return;
    // The controller can be destroyed during the pause. The QPointer is tested first afterwards,
    // before any member is read.
    QPointer<TtsTextReaderController> self(this);
    if (isReading()) {
        stopReading();
        // Taken after stopReading() has raised the number, so an unchanged value after the pause
        // means no other start or stop came in between.
        const quint64 stoppedAt = _generation;
        co_await fw::Clock::instance().sleep(restartPauseMs);
        // Closed, or another start or stop came in during the pause: that one decides.
        if (!self || closed() || _generation != stoppedAt)
            co_return;
    }

    // Read after the pause, so edits made during it are included.
    const QString mixed = mixedController.text().trimmed();
    const QString zh = zhController.text().trimmed();
    const QString ru = ruController.text().trimmed();
    QList<TtsSegment> queue;
    if (isSplitMode()) {
        if (zh.isEmpty() && ru.isEmpty()) {
            ToastUtils::showWarning(QStringLiteral("请输入中文或俄语文本"));
            co_return;
        }
        // In split mode the language is fixed by the box, and all Chinese segments come before the
        // others. Mixed text is passed without a language.
        queue = TtsTextSegmenter::buildSegments(zh, QStringLiteral("zh"));
        queue.append(TtsTextSegmenter::buildSegments(ru, QStringLiteral("ru")));
    } else {
        if (mixed.isEmpty()) {
            ToastUtils::showWarning(QStringLiteral("请输入要朗读的文本"));
            co_return;
        }
        queue = TtsTextSegmenter::buildSegments(mixed, std::nullopt);
    }
    _queue = std::move(queue);
    // Text can be non-empty and still yield no segment.
    if (_queue.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("仅支持中文和俄语文本"));
        co_return;
    }

    totalSegments.set(int(_queue.size()));
    currentIndex.set(0);
    isReading.set(true);
    LogUtils::printLog(tag, QStringLiteral("开始朗读，共 %1 段").arg(_queue.size()));
    // Raised before the chain starts, and handed to it as its own number; anything that raises it
    // later retires this chain.
    const quint64 generation = ++_generation;
    fw::fireAndForget(_playNext(generation), QStringLiteral("TtsTextReaderController._playNext"));
}

QCoro::Task<> TtsTextReaderController::_playNext(quint64 generation)
{
    QPointer<TtsTextReaderController> self(this);
    // The speech road outlives a controller closed mid-chain.
    const std::shared_ptr<SpeechPlayback> speech = _ttsService;
    while (true) {
        if (_queue.isEmpty()) {
            isReading.set(false);
            co_return;
        }
        // The segment is moved out into the coroutine's own frame, so stopReading() can clear the
        // queue while it is being spoken.
        const TtsSegment segment = _queue.takeFirst();
        // Counts from 1: with 3 segments, the first take leaves 2 in the queue and gives 3 - 2 =
        // 1.
        currentIndex.set(totalSegments() - int(_queue.size()));
        auto speaking = speech->speak(segment.text, segment.lang, std::nullopt);
        const bool started = co_await std::move(speaking);
        // A retired chain must leave without touching the queue or isReading, which may already
        // belong to a newer reading.
        if (!self || _generation != generation)
            co_return;
        // A segment that does not start is passed over, so one failure does not end the reading.
        if (!started) {
            LogUtils::printLog(tag, QStringLiteral("播放失败，跳过一段"));
            continue;
        }
        auto waiting = speech->waitForCompletion(segmentTimeoutMs);
        co_await std::move(waiting);
        if (!self || _generation != generation)
            co_return;
    }
}

void TtsTextReaderController::stopReading()
{
    // Comes first, so a chain waiting on the speech service finds itself outdated when the stop
    // below wakes it.
    ++_generation;
    _queue.clear();
    currentIndex.set(0);
    totalSegments.set(0);
    isReading.set(false);
    fw::fireAndForget(_ttsService->stop(), QStringLiteral("TtsTextReaderController.stopReading"));
}
