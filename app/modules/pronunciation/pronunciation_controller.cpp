/*
 * Drives the pronunciation screens: it plays single sounds, letters and the whole syllable
 * sequence, filters the rules and runs the quiz. onInit must run first, since it finds the
 * service, creates the asset player and loads the content. Sounds come from asset recordings or
 * from speech synthesis, and both report through the same observable playing state. Because
 * playback is asynchronous, m_generation marks the current single sound and m_playAllRun the
 * current sequence, so a late ending can tell that it is out of date. Coroutines check a QPointer
 * to the controller after waiting, before they touch its state again. The quiz moves on by a timer
 * tied to a scope object, and replacing that object cancels the step.
 */
#include "modules/pronunciation/pronunciation_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/asset_audio_player.h"
#include "global/services/speech_playback.h"
#include "modules/alphabet/alphabet_controller.h"
#include "modules/pronunciation/services/pronunciation_audio_mapper.h"
#include "modules/pronunciation/services/pronunciation_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QRegularExpression>

#include <exception>
#include <stdexcept>

namespace {

const QString pronunciationTag = QStringLiteral("PronunciationController");

void pronunciationLog(const QString &operation, const QString &message)
{
    LogUtils::printLog(pronunciationTag + QLatin1Char('.') + operation, message);
}

void pronunciationStack(const QString &operation, const QString &message)
{
    LogUtils::printErrorStack(message, QString(), pronunciationTag + QLatin1Char('.') + operation);
}

QString pronunciationError()
{
    // Has to be called inside a catch block; elsewhere there is no current exception to describe.
    return fw::describeException(std::current_exception());
}

const QString playingPrefix = QStringLiteral("正在播放: ");

} // namespace

// Passing null selects the hybrid speech playback, while a caller with its own backend hands it in
// here.
PronunciationController::PronunciationController(std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : BaseController(parent), _ttsService(speech ? std::move(speech) : makeHybridSpeechPlayback()),
      m_quizStepScope(std::make_unique<QObject>())
{
}

PronunciationController::~PronunciationController() = default;

void PronunciationController::onInit()
{
    BaseController::onInit();
    // Nothing below works without the service, so a failed lookup is logged and thrown on. The
    // player is created and connected only after it succeeds.
    try {
        _service = &fw::Container::instance().find<PronunciationService>();
    } catch (...) {
        LogUtils::printLog(pronunciationTag, QStringLiteral("PronunciationService未找到: ") + pronunciationError());
        throw;
    }
    _audioPlayer = fw::AssetAudioPlayer::create();
    connect(_audioPlayer.get(), &fw::AssetAudioPlayer::completed, this, &PronunciationController::_onPlayerCompleted);
    _loadData();
}

void PronunciationController::onClose()
{
    // A running sequence must not reach the released player: it leaves at its next check.
    ++m_playAllRun;
    // Comes after the run number has changed, so a sequence woken here finds itself out of date
    // and leaves the state alone.
    _wakeSyllableWaiter(false);
    // Destroying the scope cancels a pending step to the next question, and the null pointer tells
    // submitAnswer not to schedule another.
    m_quizStepScope.reset();
    // Closing cannot wait for a coroutine, so both the stop and the release are started and left
    // to finish on their own.
    fw::fireAndForget(stopAudio(), QStringLiteral("PronunciationController.onClose"));
    if (_audioPlayer) {
        fw::AssetAudioPlayer *player = _audioPlayer.get();
        fw::fireAndForget(player->release(), QStringLiteral("PronunciationController.onClose"));
    }
    BaseController::onClose();
}

void PronunciationController::_loadData()
{
    combinations.set(_service->getPronunciationCombinations());
    rules.set(_service->getPronunciationRules());
    questions.set(_service->getPracticeQuestions());
    // With no questions, currentQuestion stays unset and submitAnswer returns at once. Progress
    // starts at question 1 with both counts at zero.
    if (!questions.isEmpty())
        currentQuestion.set(questions().first());
    practiceProgress.set({ 1, int(questions.size()), 0, 0 });
}

// --- playback ---------------------------------------------------------------------------------

void PronunciationController::_clearPlaying()
{
    isPlayingAudio.set(false);
    currentPlayingText.set(QString());
}

QCoro::Task<> PronunciationController::_stopPlayer()
{
    if (!_audioPlayer)
        co_return;
    // A player that reports completion on stop must not end the sound that follows.
    m_stoppingPlayer = true;
    // The flag has to be cleared on the failing path too. If it stayed set, _onPlayerCompleted
    // would ignore the real end of later sounds.
    try {
        fw::AssetAudioPlayer *player = _audioPlayer.get();
        co_await player->stop();
    } catch (...) {
        m_stoppingPlayer = false;
        throw;
    }
    m_stoppingPlayer = false;
}

void PronunciationController::_onPlayerCompleted()
{
    if (m_stoppingPlayer)
        return;
    // Completion serves two users: a single sound leaves a PendingEnd, while the sequence waits on
    // m_syllableEnd. A PendingEnd counts only if its generation is still the current one, so the
    // end of a replaced sound does not clear the state of its successor.
    if (m_pendingEnd && m_pendingEnd->generation == m_generation) {
        // Copied before the reset, because the log line below still needs its fields.
        const PendingEnd end = *m_pendingEnd;
        m_pendingEnd.reset();
        _clearPlaying();
        pronunciationLog(end.logTag, end.logText + end.path);
    }
    _wakeSyllableWaiter(true);
}

void PronunciationController::_wakeSyllableWaiter(bool played)
{
    if (!m_syllableEnd)
        return;
    // The completion is taken out of the member before it is completed. A waiter that resumes may
    // store one for its next sound, and a reset afterwards would wipe that out. The value is true
    // for a natural end and false when the waiter is told to leave.
    fw::Completion<bool> end = *m_syllableEnd;
    m_syllableEnd.reset();
    end.complete(played);
}

QCoro::Task<bool> PronunciationController::_awaitSyllableEnd()
{
    // With no completion set there is nothing to wait for, and the answer is false at once.
    if (!m_syllableEnd)
        co_return false;
    // Waits on a local copy, because _wakeSyllableWaiter empties the member before it completes.
    fw::Completion<bool> end = *m_syllableEnd;
    const bool played = co_await fw::Completion<bool>::wait(end);
    co_return played;
}

QCoro::Task<bool> PronunciationController::_startAssetSound(QString path, QString op, QString endText)
{
    QPointer<PronunciationController> self(this);
    // The old sound is stopped before the new one gets its number. The result is false only when
    // the controller has gone; a sound that cannot start throws instead, and the caller moves on
    // to its next path.
    co_await _stopPlayer();
    if (!self)
        co_return false;
    const quint64 generation = ++m_generation;
    // Recorded before play(), so that even a very short sound finds its entry when it ends.
    m_pendingEnd = PendingEnd{ generation, path, op, endText };
    fw::AssetAudioPlayer *player = _audioPlayer.get();
    if (!player)
        throw std::runtime_error("asset player released");
    co_await player->play(path);
    co_return !self.isNull();
}

QCoro::Task<> PronunciationController::playPronunciation(QString text)
{
    const QString op = QStringLiteral("playPronunciation");
    QPointer<PronunciationController> self(this);
    bool unexpected = false;
    QString error;
    // The learner reads the app's reason; the log keeps the error's own words.
    QString shown;
    try {
        pronunciationLog(op, QStringLiteral("开始播放发音: ") + text);
        // A tap during the sequence stops the sequence and goes on to play the new text, since
        // stopAllPlayback clears isPlayingAudio and the next test then fails. A tap during a
        // single sound merely stops that sound and returns.
        if (isPlayingAll()) {
            pronunciationLog(op, QStringLiteral("正在播放所有组合，停止播放所有组合"));
            co_await stopAllPlayback();
            if (!self)
                co_return;
        }
        if (isPlayingAudio()) {
            pronunciationLog(op, QStringLiteral("正在播放中，停止当前播放"));
            co_await stopAudio();
            co_return;
        }
        // Set before the first wait of the start-up, so a second tap while the sound is still
        // loading counts as a stop.
        isPlayingAudio.set(true);
        currentPlayingText.set(playingPrefix + text);
        const QStringList paths = PronunciationAudioMapper::getAudioPaths(text);
        bool started = false;
        if (paths.isEmpty())
            pronunciationLog(op, QStringLiteral("未找到本地音频文件映射，使用TTS播放: ") + text);
        // The paths are tried in order until one starts. A missing asset is an expected case and
        // is skipped quietly, while one that exists but fails to play is logged with its error and
        // also leads to the next path.
        for (const QString &path : paths) {
            if (!_audioPlayer || !_audioPlayer->hasAsset(path)) {
                pronunciationLog(
                    op, QStringLiteral("本地音频文件不存在（正常）: ") + path + QStringLiteral("，尝试下一个路径"));
                continue;
            }
            try {
                pronunciationLog(op, QStringLiteral("找到本地音频文件: ") + path);
                const QString endText = QStringLiteral("本地音频播放完成: ");
                const bool alive = co_await _startAssetSound(path, op, endText);
                if (!alive)
                    co_return;
                pronunciationLog(op, QStringLiteral("本地音频播放启动成功: ") + path);
                started = true;
            } catch (...) {
                // The sound never started, so its entry must not remain for a later completion
                // signal to match.
                m_pendingEnd.reset();
                pronunciationStack(op,
                    QStringLiteral("播放音频文件时出错: ") + path + QStringLiteral(", 错误: ") + pronunciationError());
            }
            if (started)
                break;
        }
        if (!started) {
            if (!paths.isEmpty())
                pronunciationLog(op, QStringLiteral("本地音频文件不可用，使用TTS播放: ") + text);
            // Reached when the text has no mapping, when none of its files exist and when the
            // files that exist would not play.
            co_await _playWithTts(text);
        }
    } catch (...) {
        // The texts are taken here because the exception is current only inside the handler.
        // Reporting waits until after the block, where the controller is first checked to be
        // alive.
        unexpected = true;
        error = pronunciationError();
        shown = FailureText::forError(std::current_exception());
    }
    if (unexpected && self) {
        pronunciationStack(op, QStringLiteral("播放发音失败: ") + error);
        ToastUtils::showError(QStringLiteral("播放发音失败: ") + shown);
        _clearPlaying();
    }
}

QCoro::Task<> PronunciationController::_playWithTts(QString text)
{
    const QString op = QStringLiteral("_playWithTts");
    QPointer<PronunciationController> self(this);
    // The local shared pointer keeps the speech backend alive across the wait, even if the
    // controller is destroyed meanwhile.
    std::shared_ptr<SpeechPlayback> speech = _ttsService;
    pronunciationLog(op, QStringLiteral("使用TTS播放: ") + text);
    bool spoken = false;
    QString error;
    QString shown;
    bool raised = false;
    try {
        const double rate = speech->rate();
        spoken = co_await speech->speak(text, QStringLiteral("ru"), rate);
    } catch (...) {
        raised = true;
        error = pronunciationError();
        shown = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return;
    // Speech can fail in two ways, by throwing or by returning false. Both clear the playing
    // state, but only the first has a reason to show to the learner.
    if (raised) {
        pronunciationStack(op, QStringLiteral("TTS播放失败: ") + error);
        _clearPlaying();
        ToastUtils::showError(QStringLiteral("TTS播放失败: ") + shown);
        co_return;
    }
    if (!spoken) {
        pronunciationLog(op, QStringLiteral("TTS播放失败: ") + text);
        _clearPlaying();
        ToastUtils::showError(QStringLiteral("TTS播放失败，请稍后重试"));
        co_return;
    }
    pronunciationLog(op, QStringLiteral("TTS播放启动成功: ") + text);
    // Speech takes its own number and drops any PendingEnd, because its end is found by waiting on
    // the speech backend, not by the asset player's signal. That wait runs detached, so the caller
    // does not stay suspended until the speech is over.
    const quint64 generation = ++m_generation;
    m_pendingEnd.reset();
    isPlayingAudio.set(true);
    currentPlayingText.set(playingPrefix + text);
    fw::fireAndForget(
        _waitForTtsCompletion(generation), QStringLiteral("PronunciationController._waitForTtsCompletion"));
}

QCoro::Task<> PronunciationController::_waitForTtsCompletion(quint64 generation)
{
    const QString op = QStringLiteral("_waitForTtsCompletion");
    QPointer<PronunciationController> self(this);
    std::shared_ptr<SpeechPlayback> speech = _ttsService;
    try {
        int polls = 0;
        // The backend may not be in its playing state yet, so it is polled up to ttsStartPolls
        // times with ttsStartPollMs between checks. If it never gets there, the wait for
        // completion is skipped and the playing state is simply cleared below.
        while (speech->ttsState() != TtsState::playing && polls < ttsStartPolls) {
            co_await fw::Clock::instance().sleep(ttsStartPollMs);
            if (!self)
                co_return;
            ++polls;
        }
        if (speech->ttsState() == TtsState::playing) {
            // A timeout is logged differently but ends the same way as a real completion, so the
            // screen cannot stay marked as playing when the end is never reported. If this wait
            // holds generation 5 and stopAudio has raised the number to 6, the check below leaves
            // the state alone.
            const bool done = co_await speech->waitForCompletion(ttsCompletionTimeoutMs);
            if (!self)
                co_return;
            pronunciationLog(op, done ? QStringLiteral("TTS播放完成") : QStringLiteral("等待TTS播放完成超时"));
        }
    } catch (...) {
        if (self)
            pronunciationStack(op, QStringLiteral("等待TTS播放完成失败: ") + pronunciationError());
    }
    // Only the speech this wait belongs to ends here; a later sound keeps its state.
    if (self && generation == m_generation)
        _clearPlaying();
}

QCoro::Task<> PronunciationController::playLetterPronunciation(QString letter)
{
    const QString op = QStringLiteral("playLetterPronunciation");
    QPointer<PronunciationController> self(this);
    bool unexpected = false;
    QString error;
    QString shown;
    try {
        pronunciationLog(op, QStringLiteral("开始播放字母发音: ") + letter);
        // As with other single sounds, a tap while something plays is a stop and starts nothing
        // new.
        if (isPlayingAudio()) {
            pronunciationLog(op, QStringLiteral("正在播放中，停止当前播放"));
            co_await stopAudio();
            co_return;
        }
        isPlayingAudio.set(true);
        currentPlayingText.set(playingPrefix + letter);
        // The letter recordings are named as in the letter table (Ё and Й by their stems).
        const QString stem = RerororLetter::audioStem(letter.toUpper());
        const QStringList paths = { QStringLiteral("audio/fayingtwo/") + stem + QStringLiteral(".m4a"),
            QStringLiteral("audio/zimump3/") + stem + QStringLiteral(".mp3") };
        bool started = false;
        // Here the files are not looked up first: a missing one shows itself by failing to play,
        // and the loop then tries the next folder. The .m4a recording has priority over the .mp3.
        for (const QString &path : paths) {
            try {
                pronunciationLog(op, QStringLiteral("尝试播放字母音频文件: ") + path);
                const QString endText = QStringLiteral("字母音频播放完成: ");
                const bool alive = co_await _startAssetSound(path, op, endText);
                if (!alive)
                    co_return;
                pronunciationLog(op, QStringLiteral("字母音频播放启动成功: ") + path);
                started = true;
            } catch (...) {
                m_pendingEnd.reset();
                pronunciationStack(op,
                    QStringLiteral("音频文件不存在或播放失败: ") + path + QStringLiteral(", 错误: ")
                        + pronunciationError());
            }
            if (started)
                break;
        }
        // Letters have no speech fallback, so running out of files ends in a message and a cleared
        // state.
        if (!started) {
            pronunciationStack(op, QStringLiteral("所有字母音频路径都播放失败: ") + letter);
            _clearPlaying();
            ToastUtils::showError(QStringLiteral("字母音频播放失败，请检查文件是否存在"));
        }
    } catch (...) {
        unexpected = true;
        error = pronunciationError();
        shown = FailureText::forError(std::current_exception());
    }
    if (unexpected && self) {
        pronunciationStack(op, QStringLiteral("播放字母发音失败: ") + error);
        ToastUtils::showError(QStringLiteral("播放字母发音失败: ") + shown);
        _clearPlaying();
    }
}

QCoro::Task<> PronunciationController::playAllCombinations()
{
    const QString op = QStringLiteral("playAllCombinations");
    QPointer<PronunciationController> self(this);
    // The same action starts and stops the sequence.
    if (isPlayingAll()) {
        co_await stopAllPlayback();
        co_return;
    }
    // Combinations without a syllable are left out first, so the numbers shown count the entries
    // left: with one empty among three, the text runs (1/2), (2/2).
    QStringList syllables;
    for (const PronunciationCombination &c : combinations())
        if (!c.syllable.isEmpty())
            syllables.append(c.syllable);
    const int n = int(syllables.size());
    if (n == 0) {
        ToastUtils::showError(QStringLiteral("没有可播放的组合"));
        co_return;
    }
    // Identifies this run. A newer run or onClose raises the counter, and this coroutine then sees
    // that it has been replaced.
    const quint64 run = ++m_playAllRun;
    // Tests the pointer first, as the other two tests read through it. It has to be asked again
    // after a wait, because the controller may have been destroyed, or the run stopped or
    // replaced, in the meantime.
    auto current = [self, run] { return self && self->m_playAllRun == run && self->isPlayingAll(); };
    bool unexpected = false;
    QString error;
    QString shown;
    try {
        // A single sound that was playing is over: its late end must not touch the sequence.
        ++m_generation;
        m_pendingEnd.reset();
        isPlayingAll.set(true);
        isPlayingAudio.set(true);
        // Zero means that no syllable is playing; the loop stores positions counted from 1.
        currentPlayingIndex.set(0);
        pronunciationLog(op, QStringLiteral("开始播放所有组合，共 %1 个").arg(n));
        for (int i = 0; i < n; ++i) {
            if (!current()) {
                pronunciationLog(op, QStringLiteral("播放被停止"));
                break;
            }
            const QString s = syllables.at(i);
            currentPlayingIndex.set(i + 1);
            currentPlayingText.set(playingPrefix + s + QStringLiteral(" (%1/%2)").arg(i + 1).arg(n));
            pronunciationLog(op, QStringLiteral("播放第 %1/%2 个组合: ").arg(i + 1).arg(n) + s);
            const QStringList paths = PronunciationAudioMapper::getAudioPaths(s);
            // The sequence uses recordings alone and does not fall back to speech. A syllable
            // without a path is passed over without the pause.
            if (paths.isEmpty()) {
                pronunciationLog(op, QStringLiteral("跳过无音频的组合: ") + s);
                continue;
            }
            bool played = false;
            for (const QString &path : paths) {
                try {
                    co_await _stopPlayer();
                    if (!current())
                        break;
                    fw::AssetAudioPlayer *player = _audioPlayer.get();
                    if (!player)
                        throw std::runtime_error("asset player released");
                    // Set after the old sound has been stopped and before the new one starts, so
                    // the stop cannot end it and the end of the new sound has something to
                    // complete.
                    m_syllableEnd = fw::Completion<bool>();
                    co_await player->play(path);
                    const bool ended = co_await _awaitSyllableEnd();
                    if (!current())
                        break;
                    // False means the wait was ended without a completed sound, so the syllable is
                    // not marked as played and the loop can try its next path.
                    if (ended) {
                        pronunciationLog(op, QStringLiteral("组合播放完成: ") + s);
                        played = true;
                    }
                } catch (...) {
                    if (self)
                        m_syllableEnd.reset();
                    pronunciationStack(
                        op, QStringLiteral("播放失败: ") + path + QStringLiteral(", 错误: ") + pronunciationError());
                }
                if (played)
                    break;
            }
            // Goes back to the loop head, where the same test logs the stop and breaks out.
            if (!current())
                continue;
            if (!played)
                pronunciationLog(op, QStringLiteral("组合播放失败，跳过: ") + s);
            // The pause lies between syllables, not after the last one: three syllables give two
            // pauses.
            if (i < n - 1) {
                co_await fw::Clock::instance().sleep(playAllPauseMs);
            }
        }
        // The success message is for a run that got through the list; a stopped or replaced one
        // fails this test.
        if (current()) {
            pronunciationLog(op, QStringLiteral("所有组合播放完成"));
            ToastUtils::showSuccess(QStringLiteral("所有组合播放完成"));
        }
    } catch (...) {
        unexpected = true;
        error = pronunciationError();
        shown = FailureText::forError(std::current_exception());
    }
    // A sequence that was replaced or closed leaves the state to whoever owns it now.
    if (!self || self->m_playAllRun != run)
        co_return;
    if (unexpected) {
        pronunciationStack(op, QStringLiteral("播放所有组合失败: ") + error);
        ToastUtils::showError(QStringLiteral("播放所有组合失败: ") + shown);
    }
    isPlayingAll.set(false);
    isPlayingAudio.set(false);
    currentPlayingIndex.set(0);
    currentPlayingText.set(QString());
}

QCoro::Task<> PronunciationController::stopAllPlayback()
{
    QPointer<PronunciationController> self(this);
    pronunciationLog(QStringLiteral("stopAllPlayback"), QStringLiteral("停止所有播放"));
    try {
        // Cleared before the waiter is woken, so the resumed sequence finds its run over instead
        // of trying another path.
        isPlayingAll.set(false);
        isPlayingAudio.set(false);
        // The waiting sequence leaves now, whether or not the player reports the stopped sound's end.
        _wakeSyllableWaiter(false);
        co_await stopAudio();
        if (!self)
            co_return;
        currentPlayingIndex.set(0);
        currentPlayingText.set(QString());
    } catch (...) {
        pronunciationStack(QStringLiteral("stopAllPlayback"), QStringLiteral("停止播放失败: ") + pronunciationError());
    }
}

QCoro::Task<> PronunciationController::stopAudio()
{
    const QString op = QStringLiteral("stopAudio");
    QPointer<PronunciationController> self(this);
    std::shared_ptr<SpeechPlayback> speech = _ttsService;
    pronunciationLog(op, QStringLiteral("停止音频播放"));
    try {
        // Done before the first wait, so neither a late player signal nor a speech wait still in
        // progress can match the current number. Both backends are then stopped, as nothing here
        // records which one is sounding. Errors are logged and not passed on, so callers carry on
        // as after a normal stop.
        ++m_generation;
        m_pendingEnd.reset();
        co_await _stopPlayer();
        if (!self)
            co_return;
        co_await speech->stop();
        if (!self)
            co_return;
        // Reached only after both stops have succeeded with the controller still alive.
        _clearPlaying();
    } catch (...) {
        pronunciationStack(op, QStringLiteral("停止播放失败: ") + pronunciationError());
    }
}

// --- rules --------------------------------------------------------------------------------------

QList<PronunciationRule> PronunciationController::filteredRules() const
{
    // The category basic works as "no category filter", so choosing it returns advanced and
    // special rules too. A level below 1 likewise accepts any level. With special and level 2
    // selected, a rule must match both; with basic and level 0, the whole list comes back in its
    // order.
    const RuleCategory category = selectedRuleCategory();
    const int level = selectedDifficulty();
    QList<PronunciationRule> out;
    for (const PronunciationRule &r : rules()) {
        if (category != RuleCategory::basic && r.category != category)
            continue;
        if (level >= 1 && r.level != level)
            continue;
        out.append(r);
    }
    return out;
}

std::optional<PronunciationRule> PronunciationController::ruleById(const QString &id) const
{
    // The first rule with the id wins. An empty id gives nothing, even if a rule with an empty id
    // exists.
    for (const PronunciationRule &r : rules())
        if (r.id == id)
            return r.id.isEmpty() ? std::nullopt : std::optional<PronunciationRule>(r);
    return std::nullopt;
}

// --- quiz ---------------------------------------------------------------------------------------

void PronunciationController::submitAnswer()
{
    // While a result shows, the answer is already counted: a second tap must not count it again.
    if (showResult() || !selectedAnswer() || !currentQuestion())
        return;
    const PronunciationQuestion q = *currentQuestion();
    // Both start as empty options. If the selected id matches no option, chosen keeps isCorrect
    // false and the answer counts as wrong. Where several options are marked correct, the first is
    // the one named in the message.
    QuestionOption chosen;
    QuestionOption right;
    for (const QuestionOption &o : q.options)
        if (o.id == *selectedAnswer()) {
            chosen = o;
            break;
        }
    for (const QuestionOption &o : q.options)
        if (o.isCorrect) {
            right = o;
            break;
        }
    // Set before the timer starts, so the guard at the top rejects further taps until the next
    // question is shown.
    showResult.set(true);
    const bool correct = chosen.isCorrect;
    if (correct)
        ToastUtils::showSuccess(QStringLiteral("恭喜你答对了！"));
    else
        ToastUtils::showError(QStringLiteral("正确答案是: ") + right.text);
    if (!m_quizStepScope)
        return;
    // The counts change only when the result has been shown for resultShowMs. A right answer to
    // the first of ten questions turns progress from {1, 10, 0, 0} into {2, 10, 1, 0}. The scope
    // object is the timer's context, so resetting the quiz or closing the controller cancels the
    // step before it can count.
    fw::Clock::instance().singleShot(resultShowMs, m_quizStepScope.get(), [this, correct] {
        PracticeProgress p = practiceProgress();
        ++p.current;
        if (correct)
            ++p.correctCount;
        else
            ++p.wrongCount;
        practiceProgress.set(p);
        showResult.set(false);
        _setNextQuestion();
    });
}

void PronunciationController::_setNextQuestion()
{
    const QList<PronunciationQuestion> &all = questions();
    // The position is found by id, so ids have to be unique for the quiz to move forward. After
    // the last question, or if the current one is not in the list, currentQuestion becomes unset,
    // which marks the end. With three questions, progress.current then stands at 4.
    qsizetype k = -1;
    if (currentQuestion())
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all.at(i).id == currentQuestion()->id) {
                k = i;
                break;
            }
    if (k >= 0 && k < all.size() - 1)
        currentQuestion.set(all.at(k + 1));
    else
        currentQuestion.set(std::nullopt);
    selectedAnswer.set(std::nullopt);
}

void PronunciationController::resetPractice()
{
    // A pending step to the next question belongs to the old run: it must not count or skip.
    if (!closed())
        m_quizStepScope = std::make_unique<QObject>();
    // A result still on display is taken down here, because the cancelled timer will no longer do
    // it. After closing, no new scope is made, so the quiz cannot schedule steps again.
    showResult.set(false);
    practiceProgress.set({ 1, int(questions.size()), 0, 0 });
    currentQuestion.set(questions.isEmpty() ? std::nullopt : std::optional<PronunciationQuestion>(questions().first()));
    selectedAnswer.set(std::nullopt);
}

// --- helpers for the views ----------------------------------------------------------------------

QString PronunciationController::questionTarget(const PronunciationQuestion &question)
{
    // Takes the first non-empty text between straight double quotes, so a question containing "ша"
    // gives ша. Without such a quote the text of the first correct option is used, and with
    // neither the result is empty.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const QRegularExpressionMatch m = quoted.match(question.question);
    if (m.hasMatch())
        return m.captured(1);
    for (const QuestionOption &o : question.options)
        if (o.isCorrect)
            return o.text;
    return {};
}

QString PronunciationController::accuracyText(const PracticeProgress &progress)
{
    const int answered = progress.correctCount + progress.wrongCount;
    // The test for zero avoids a division by zero before the first answer and gives "0.0". Two
    // right and one wrong give "66.7".
    const double accuracy = answered == 0 ? 0.0 : double(progress.correctCount) / answered * 100.0;
    return QString::number(accuracy, 'f', 1);
}

QStringList PronunciationController::tableRows(const QList<PronunciationCombination> &list)
{
    // Keeps the order of first appearance, so the list itself sets the row order: consonants б, б,
    // в give б, в.
    QStringList out;
    for (const PronunciationCombination &c : list)
        if (!out.contains(c.consonant))
            out.append(c.consonant);
    return out;
}

QStringList PronunciationController::tableColumns(const QList<PronunciationCombination> &list)
{
    // Vowels follow the same rule as the rows, so the column order also comes from where a vowel
    // first appears in the list.
    QStringList out;
    for (const PronunciationCombination &c : list)
        if (!out.contains(c.vowel))
            out.append(c.vowel);
    return out;
}
