#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/flashcard_learning/models/flashcard_data.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SpeechPlayback;

/// Speaks and preloads the cards of a flashcard run. Every automatic request waits a moment and
/// goes on only when no later request came meanwhile (a generation counter), so rapid card changes
/// never speak a card that is no longer shown.
class FlashcardAudioService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 firstWordWaitMs = 100;
    static constexpr qint64 moveWaitMs = 250;
    static constexpr qint64 backSideWaitMs = 50;
    static constexpr qint64 sameWordMs = 500;
    static constexpr int preloadCards = 12;

    /// `speech` null: the app's speech road; `autoPlay` reads the app-wide switch at each use.
    explicit FlashcardAudioService(std::shared_ptr<SpeechPlayback> speech = nullptr,
        std::function<bool()> autoPlay = {}, QObject *parent = nullptr);

    fw::Observable<bool> isPlaying{ false };
    fw::Observable<QString> currentPlayingText;

    QCoro::Task<> autoPlayFirstWord(FlashcardData card);
    QCoro::Task<> autoPlayCurrentWord(std::optional<FlashcardData> card);
    QCoro::Task<> autoPlayOnBackSideIfNeeded(std::optional<FlashcardData> card);
    QCoro::Task<bool> ensureAudioReady(FlashcardData card, bool isSentenceMode);
    QCoro::Task<> preloadAndEnsureNextCardReady(QList<FlashcardData> deck, int index);
    QCoro::Task<> preloadAudios(QList<FlashcardData> deck);
    QCoro::Task<> playWordAudio(std::optional<FlashcardData> card, bool isSentenceMode);
    QCoro::Task<> playExampleAudio(std::optional<FlashcardData> card);
    QCoro::Task<> playAudio(QString text, QString language);
    void cancelPendingAutoPlay();
    QCoro::Task<> stopAudio();

    /// The deck preload's items: the first 12 cards' words and example sentences.
    static QList<QMap<QString, QString>> preloadItems(const QList<FlashcardData> &deck);
    /// The text `ensureAudioReady` and `playWordAudio` speak.
    static QString spokenText(const FlashcardData &card, bool isSentenceMode);
    std::shared_ptr<SpeechPlayback> speech() const { return m_speech; }
    int playGeneration() const { return _playGeneration; }
    bool autoPlayEnabled() const;

private:
    bool _isFlashcardFrontAutoplayMuted() const;
    QCoro::Task<> _waitForTtsCompletion(QString text);
    bool _speechPlaying() const;
    void _resetPlayback();

    std::shared_ptr<SpeechPlayback> m_speech;
    std::function<bool()> m_autoPlay;
    int _playGeneration = 0;
    std::optional<QString> _lastAutoPlayWord;
    std::optional<qint64> _lastAutoPlayTime;
};
