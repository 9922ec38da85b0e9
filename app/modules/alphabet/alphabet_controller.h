#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class SpeechPlayback;
class TtsPreloadManager;
namespace fw {
class AssetAudioPlayer;
}

/// One letter of the alphabet with its forms, transcription, articulation hint, example words
/// ("мама (妈妈)") and the asset paths of its two recordings.
struct RerororLetter {
    QString letter;
    QString upperCase;
    QString lowerCase;
    QString ipa;
    QString pronunciationHint;
    QStringList examples;
    QString humanAudioPath;
    QString machineAudioPath;
    bool isVowel = false;

    /// The word of an example: the text before its first " (".
    static QString exampleWord(const QString &example);
    /// The gloss of an example: the text after its first " (" without any ")"; empty when none.
    static QString exampleGloss(const QString &example);
    /// The file stem of a capital's recordings: the letter itself, "E_diaeresis" for Ё, "J_short" for Й.
    static QString audioStem(const QString &upperCase);
    bool operator==(const RerororLetter &other) const = default;
};

/// The alphabet's state: the 33 letters, the current letter and filter, the two alphabet
/// preferences, and letter and example playback (recordings first, speech as the fall-back).
class AlphabetController : public BaseController {
    Q_OBJECT
public:
    static constexpr int autoPlayDelayMs = 300;
    static inline const QString pronunciationTypeKey = QStringLiteral("alphabet_pronunciation_type");
    static inline const QString handwritingFontKey = QStringLiteral("alphabet_handwriting_font");
    /// The capitals of the letters whose detail the learner has opened, in the order first opened.
    static inline const QString learnedLettersKey = QStringLiteral("alphabet_learned_letters");

    /// `speech` null: the app's speech road.
    explicit AlphabetController(std::shared_ptr<SpeechPlayback> speech = nullptr, QObject *parent = nullptr);
    ~AlphabetController() override;

    fw::ObservableList<RerororLetter> letters;
    fw::Observable<int> currentIndex{ 0 };
    fw::Observable<QString> pronunciationType{ QStringLiteral("human") };
    fw::Observable<QString> handwritingFont{ QStringLiteral("MarckScript") };
    fw::Observable<QString> currentFilter{ QStringLiteral("all") };
    /// Capitals of the letters learned so far (stored under `learnedLettersKey`).
    fw::ObservableList<QString> learnedLetters;
    /// How many letters of the table have been learned.
    int learnedCount() const;

    void onInit() override;
    void onClose() override;

    /// The letter at `currentIndex`; requires the filled table.
    const RerororLetter &currentLetter() const;
    QList<RerororLetter> filteredLetters() const;

    void setFilter(const QString &filter);
    void setCurrentIndex(int index);
    void nextLetter();
    void previousLetter();
    QCoro::Task<> playLetterPronunciation();
    QCoro::Task<> playWordPronunciation(QString word);
    void setPronunciationType(const QString &type);
    void setHandwritingFont(const QString &font);

    /// The 33 letters in alphabet order, read from the built-in table; throws when it is missing,
    /// unreadable or incomplete.
    static QList<RerororLetter> builtInLetters();
    /// Reads the letter table from `path` instead (tests); empty restores the built-in one.
    static void setLettersResource(const QString &path);
    /// The path `playLetterPronunciation` starts with for `letter` under the pronunciation `type`.
    static QString audioPathFor(const RerororLetter &letter, const QString &type);

    fw::AssetAudioPlayer *audioPlayer() const { return m_audioPlayer.get(); }

Q_SIGNALS:
    /// The controller's listeners redraw (after a move, a new current letter or a new filter).
    void updated();

private:
    void _initializeLetters();
    void _loadSettings();
    void _markLearned();
    void _autoPlayLetter();
    QCoro::Task<> _preloadCurrentLetterExamples();
    QCoro::Task<> _speakLetter(QString letter);
    void _store(const QString &key, const QString &value);

    std::unique_ptr<fw::AssetAudioPlayer> m_audioPlayer;
    std::shared_ptr<SpeechPlayback> m_speech;
    QPointer<TtsPreloadManager> m_preloadManager;
    // Holds the pending auto-plays; deleting it cancels them.
    std::unique_ptr<QObject> m_autoPlayScope;
};
