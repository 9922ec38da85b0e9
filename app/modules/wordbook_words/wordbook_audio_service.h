#pragma once

#include "base/bean/reroror_word_dto.h"
#include "framework/observable.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>

class SpeechPlayback;

/// Word and example pronunciations of the word list and the quick review. `currentPlayingId`
/// marks the item last started (a word id, or "example_" + a hash of the example) while
/// `isPlaying` is set; the mark is cleared when the speech ends, so a later tap speaks again.
class WordbookAudioService : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("WordbookAudioService");
    /// How long a spoken item may take before its mark is given up.
    static constexpr qint64 completionWaitMs = 60000;

    /// `speech` null: the app's speech road through the registered HybridTtsService (absent
    /// service: nothing is spoken, "发音服务未初始化").
    explicit WordbookAudioService(std::shared_ptr<SpeechPlayback> speech = nullptr, QObject *parent = nullptr);

    fw::Observable<bool> isPlaying{ false };
    fw::Observable<QString> currentPlayingId;

    /// A tap on the word marked as playing stops it instead.
    QCoro::Task<> playPronunciation(QString wordId, QString text);
    /// Always starts: the quick review's automatic plays must never silence their word.
    QCoro::Task<> startPronunciation(QString wordId, QString text);
    QCoro::Task<> playExamplePronunciation(QString example);
    /// The first five words (and their examples) into the speech cache.
    void preloadWordsAudio(const QList<RerororWordDto> &words);
    void preloadWordAudio(const RerororWordDto &word);
    QCoro::Task<> stopPronunciation();
    void dispose();

    static QString exampleId(const QString &example);

private:
    bool _serviceReady(const QString &logLine);
    QCoro::Task<> _speak(QString id, QString text, bool isExample);
    void _clearMark();

    bool m_injected; ///< a speech road was handed in (tests): no service lookup
    std::shared_ptr<SpeechPlayback> m_speech;
    /// Moves on with every start or stop, so an old completion never clears a newer mark.
    quint64 m_generation = 0;
};
