/*
 * Spells a word aloud by playing one sound per letter, in order. playLetterSpellingSequence
 * filters the word, looks each letter up in the cached alphabet and plays its recording, or has it
 * spoken by the speech engine if there is none. A generation counter tells a running sequence that
 * it was cancelled or replaced, and the cancelled signal ends a wait on a recording. The player
 * and alphabet data are obtained on first use and given up in dispose.
 */
#include "modules/walkman/services/walkman_letter_spelling_service.h"

#include "framework/async.h"
#include "framework/completion.h"
#include "framework/container.h"
#include "framework/platform/asset_audio_player.h"
#include "global/services/speech_playback.h"
#include "modules/alphabet/alphabet_controller.h"
#include "utils/log_utils.h"

namespace {
const QString kSpellTag = QStringLiteral("WalkmanLetterSpellingService");

void spellLog(const QString &message)
{
    LogUtils::printLog(kSpellTag, message);
}

bool isRerororLetter(QChar c)
{
    const char16_t u = c.unicode();
    // Ё and ё need their own tests because their code points lie outside the two contiguous
    // ranges.
    return (u >= u'а' && u <= u'я') || (u >= u'А' && u <= u'Я') || u == u'ё' || u == u'Ё';
}
} // namespace

WalkmanLetterSpellingService::WalkmanLetterSpellingService(std::shared_ptr<SpeechPlayback> tts, QObject *parent)
    : QObject(parent), tts(std::move(tts))
{
}

WalkmanLetterSpellingService::~WalkmanLetterSpellingService()
{
    cancel();
}

// Keeps order, case and repeated letters and drops everything else, so "кое-что" becomes "коечто"
// and a Latin word becomes empty.
QString WalkmanLetterSpellingService::cyrillicLetters(const QString &word)
{
    QString out;
    for (QChar c : word)
        if (isRerororLetter(c))
            out.append(c);
    return out;
}

// Puts a space between letters and none at the ends: "дом" gives "д о м".
QString WalkmanLetterSpellingService::buildRerororLetterSpelling(const QString &word)
{
    const QString letters = cyrillicLetters(word);
    QStringList parts;
    for (QChar c : letters)
        parts.append(QString(c));
    return parts.join(QLatin1Char(' '));
}

// Answers true if at least one letter was heard, so a sequence with some failed letters still
// counts. The word is taken by value because it must last across the waits.
QCoro::Task<bool> WalkmanLetterSpellingService::playLetterSpellingSequence(QString word)
{
    QPointer<WalkmanLetterSpellingService> self(this);
    try {
        if (word.isEmpty()) {
            spellLog(QStringLiteral("单词为空"));
            co_return false;
        }
        const QString clean = cyrillicLetters(word);
        if (clean.isEmpty()) {
            spellLog(QStringLiteral("清理后单词为空: ") + word);
            co_return false;
        }
        if (!ensureAlphabetResources()) {
            spellLog(QStringLiteral("字母表资源未就绪"));
            co_return false;
        }
        if (!player)
            player = fw::AssetAudioPlayer::create();
        spellLog(QStringLiteral("开始播放字母序列: %1 (%2 个字母)").arg(clean).arg(clean.size()));
        // Takes a new number for this run, so an earlier sequence still in its loop sees the
        // difference after its current letter and stops.
        const quint64 generation = ++m_generation;
        int successes = 0;
        int failures = 0;
        for (QChar c : clean) {
            const QString letter(c);
            const std::optional<QString> asset = findLetterAudioAsset(letter);
            bool ok = false;
            if (!asset || asset->isEmpty()) {
                spellLog(QStringLiteral("字母 ") + letter + QStringLiteral(" 无音频，使用TTS"));
                // A local shared pointer keeps the speech engine alive through the waits below,
                // even if this service is destroyed meanwhile.
                std::shared_ptr<SpeechPlayback> speech = tts;
                if (speech) {
                    QCoro::Task<bool> spoken = speech->speak(letter, QStringLiteral("ru"), std::nullopt);
                    ok = co_await std::move(spoken);
                    // The end is awaited only if speaking was accepted. The result of that wait is
                    // not used: an accepted letter counts as a success.
                    if (ok) {
                        QCoro::Task<bool> waited = speech->waitForCompletion(speechWaitMs);
                        co_await std::move(waited);
                    }
                }
            } else {
                QCoro::Task<bool> played = _playAsset(letter, *asset);
                ok = co_await std::move(played);
            }
            // self is tested first, as m_generation cannot be read once the service is gone. The
            // current letter is not counted yet, hence the extra ok in the answer.
            if (!self || generation != m_generation)
                co_return successes > 0 || ok;
            ok ? ++successes : ++failures;
        }
        spellLog(QStringLiteral("字母序列播放完成: 成功=%1, 失败=%2").arg(successes).arg(failures));
        co_return successes > 0;
    } catch (const std::exception &e) {
        if (self)
            spellLog(QStringLiteral("播放字母序列异常: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

// Plays one recording and answers true only once its completed signal has come; a decoding
// failure, a cancel or a failed start gives false.
QCoro::Task<bool> WalkmanLetterSpellingService::_playAsset(QString letter, QString asset)
{
    QPointer<WalkmanLetterSpellingService> self(this);
    fw::Completion<bool> done;
    // Ends the wait on the sound's end, and on a cancel, after which no "completed" comes.
    auto scope = std::make_unique<QObject>();
    fw::AssetAudioPlayer *audio = player.get();
    // A recording that cannot be decoded was not heard: the letter fails and the spoken fall-back runs.
    connect(audio, &fw::AssetAudioPlayer::failed, scope.get(), [done]() mutable { done.complete(false); });
    connect(audio, &fw::AssetAudioPlayer::completed, scope.get(), [done]() mutable { done.complete(true); });
    connect(this, &WalkmanLetterSpellingService::cancelled, scope.get(), [done]() mutable { done.complete(false); });
    std::exception_ptr failure;
    try {
        QCoro::Task<> stopped = audio->stop();
        co_await std::move(stopped);
        // dispose may have moved the player away during the stop, and audio is only a raw pointer,
        // so both are checked before it is used again.
        if (!self || !player)
            co_return false;
        // A missing or unplayable recording throws here, so the letter fails at once.
        QCoro::Task<> started = audio->play(asset);
        co_await std::move(started);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            if (self)
                spellLog(
                    QStringLiteral("播放字母 ") + letter + QStringLiteral(" 失败: ") + QString::fromUtf8(e.what()));
        }
        co_return false;
    }
    // The signals were connected before play began, so an end or cancel that came during the start
    // is already held in done and is not missed.
    const bool completed = co_await fw::Completion<bool>::wait(done);
    co_return completed;
}

// Takes the first record whose upper or lower case form equals the letter. The result can also be
// an empty text, if the record has neither recording, and the caller treats that like no result.
std::optional<QString> WalkmanLetterSpellingService::findLetterAudioAsset(const QString &letter) const
{
    if (!letters || letters->isEmpty()) {
        spellLog(QStringLiteral("字母表缓存为空"));
        return std::nullopt;
    }
    for (const RerororLetter &record : *letters) {
        if (record.upperCase != letter && record.lowerCase != letter)
            continue;
        // The "human" setting prefers the human recording and any other value, or none, the
        // machine one. Each falls back to the other: with "human" set and only a machine path
        // present, the machine path is returned.
        if (pronunciationType.value_or(QString()) == QStringLiteral("human"))
            return record.humanAudioPath.isEmpty() ? record.machineAudioPath : record.humanAudioPath;
        return record.machineAudioPath.isEmpty() ? record.humanAudioPath : record.machineAudioPath;
    }
    spellLog(QStringLiteral("未找到字母: ") + letter);
    return std::nullopt;
}

bool WalkmanLetterSpellingService::ensureAlphabetResources()
{
    // Both values are kept after a load, so a later change of the pronunciation setting is not
    // read until they have been reset.
    if (letters && pronunciationType)
        return true;
    try {
        std::shared_ptr<SpeechPlayback> speech = tts;
        // An AlphabetController already in the container is reused; the factory is there for when
        // none exists and shares this service's speech engine.
        AlphabetController &alphabet = fw::Container::instance().putOrFind<AlphabetController>(
            [speech] { return std::make_unique<AlphabetController>(speech); });
        letters = alphabet.letters.value();
        pronunciationType = alphabet.pronunciationType.value();
        if (letters->isEmpty()) {
            spellLog(QStringLiteral(" 字母表资源为空"));
            return false;
        }
        spellLog(QStringLiteral(" 字母表资源已加载: %1 个字母").arg(letters->size()));
        return true;
    } catch (const std::exception &e) {
        // Both are reset together, so a load that failed halfway cannot pass the check at the top
        // and the next call tries again.
        letters.reset();
        pronunciationType.reset();
        spellLog(QStringLiteral("加载字母表资源失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void WalkmanLetterSpellingService::cancel()
{
    // Must come before the signal: a sequence that resumes from it at once then already sees a
    // changed number and stops instead of starting the next letter.
    ++m_generation;
    Q_EMIT cancelled();
    if (player)
        fw::fireAndForget(player->stop(), QStringLiteral("WalkmanLetterSpellingService.cancel"));
}

void WalkmanLetterSpellingService::dispose()
{
    try {
        // Ends the running sequence while the player is still in place, so its sound is stopped
        // before the release below.
        cancel();
        if (player) {
            // Moving the player out leaves the member empty, so a later sequence creates a new
            // one.
            std::shared_ptr<fw::AssetAudioPlayer> released(std::move(player));
            // The player goes in as a parameter and not as a capture: the coroutine frame keeps
            // its parameters until release has ended, whereas the lambda object is gone after this
            // statement.
            fw::fireAndForget(
                [](std::shared_ptr<fw::AssetAudioPlayer> p) -> QCoro::Task<> {
                    QCoro::Task<> releasing = p->release();
                    co_await std::move(releasing);
                }(released),
                QStringLiteral("WalkmanLetterSpellingService.dispose"));
        }
        letters.reset();
        pronunciationType.reset();
        spellLog(QStringLiteral("资源已清理"));
    } catch (const std::exception &e) {
        spellLog(QStringLiteral("清理资源失败: ") + QString::fromUtf8(e.what()));
    }
}
