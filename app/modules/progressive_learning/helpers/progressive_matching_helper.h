#pragma once

#include "framework/observable.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class EffectRandom;
class SpeechPlayback;

/// One word of the matching game.
struct MatchingPair {
    QString reroror;
    QString chinese;
};

/// One state of the game; a new record is published on every change.
struct MatchingGameData {
    /// One pair per word of the stage; a pair is known by its position here.
    QList<MatchingPair> pairs;
    /// Left column: card k shows pairs[rerororOrder[k]].reroror.
    QList<int> rerororOrder;
    /// Right column, shuffled on its own.
    QList<int> chineseOrder;
    /// Reroror pair -> the Chinese pair joined to it, in joining order; wrong joins stay until cleared.
    QList<QPair<int, int>> matches;

    /// The Chinese pair joined to Reroror pair `r`, or -1.
    int matchOf(int r) const;
    /// Joining r to c is right: the same pair, or the same translation.
    bool isCorrectJoin(int r, int c) const;
    /// Every pair joined once, and rightly.
    bool isAllCorrectlyMatched() const;
};

using MatchingGamePtr = std::shared_ptr<const MatchingGameData>;

/// The matching game: two shuffled columns, taps on both sides join a pair; a right join stays
/// and the word is spoken, a wrong one comes apart by itself after 1.2 s.
class ProgressiveMatchingHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int wrongClearMs = 1200;

    ProgressiveMatchingHelper(
        std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<EffectRandom> random, QObject *parent = nullptr);
    ~ProgressiveMatchingHelper() override;

    /// Called with the two card positions of a wrong join (Reroror first).
    std::function<void(int rerororPosition, int chinesePosition)> onWrongMatchCallback;

    fw::Observable<MatchingGamePtr> gameData;
    fw::Observable<QString> selectedRerororWord;
    fw::Observable<QString> selectedChineseWord;
    fw::Observable<int> selectedRerororIndex{ -1 };
    fw::Observable<int> selectedChineseIndex{ -1 };
    fw::Observable<QString> selectedRerororKey;
    fw::Observable<QString> selectedChineseKey;

    /// A new game over the group's matching words; an empty stage leaves the old game.
    void prepareGame(ProgressiveLearningGroup &group);
    /// One card tap; true when every pair is now correctly joined.
    bool handleSelection(int position, bool isReroror);
    /// Writes `matchingCorrect` on the group's words; returns the right pairs.
    int checkResults(ProgressiveLearningGroup &group);
    /// Forgets the game and the selected texts (the data reset of the controller).
    void clearGame();

private:
    void _handleRerororWordSelection(int position);
    void _handleChineseWordSelection(int position);
    void _performMatching();
    void _clearSelection();
    void _triggerGameRefresh(QList<QPair<int, int>> matches);

    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<EffectRandom> m_random;
};
