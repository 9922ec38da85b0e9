#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class SpeechPlayback;
struct RerororLetter;
namespace fw {
class AssetAudioPlayer;
}

/// Spells a Reroror word letter by letter from the alphabet's recordings, with speech for a
/// letter that has none. One letter at a time; `cancel` ends a running sequence at once.
class WalkmanLetterSpellingService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 speechWaitMs = 120'000;

    explicit WalkmanLetterSpellingService(std::shared_ptr<SpeechPlayback> tts, QObject *parent = nullptr);
    ~WalkmanLetterSpellingService() override;

    /// The word's letters а–я, А–Я, ё, Ё joined by single spaces; empty when it has none.
    static QString buildRerororLetterSpelling(const QString &word);
    /// The word without anything but those letters.
    static QString cyrillicLetters(const QString &word);

    /// True when at least one letter sounded.
    QCoro::Task<bool> playLetterSpellingSequence(QString word);
    /// The recording for `letter` under the cached pronunciation type, or none.
    std::optional<QString> findLetterAudioAsset(const QString &letter) const;
    bool ensureAlphabetResources();
    /// Stops the letter playing now; the running sequence returns without sounding more.
    void cancel();
    void dispose();

    bool hasPlayer() const { return bool(player); }

Q_SIGNALS:
    void cancelled();

private:
    QCoro::Task<bool> _playAsset(QString letter, QString asset);

    std::unique_ptr<fw::AssetAudioPlayer> player;
    std::optional<QList<RerororLetter>> letters;
    std::optional<QString> pronunciationType;
    std::shared_ptr<SpeechPlayback> tts;
    quint64 m_generation = 0;
};
