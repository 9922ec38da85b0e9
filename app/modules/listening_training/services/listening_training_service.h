#pragma once

#include "modules/listening_training/models/listening_training_models.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class EffectRandom;
class HttpUtils;

/// One of today's words as the dictation needs it.
struct ListeningSourceWord {
    QString id;
    QString word;
    QString translation;
    QString exampleSentence;
    QString exampleTranslation;
};

/// One page of today's words and the server's total.
struct ListeningWordsPage {
    QList<ListeningSourceWord> words;
    int total = 0;
};

/// What the service talks to; empty members take the app's own.
struct ListeningTrainingDependencies {
    HttpUtils *http = nullptr;
    /// Shuffles, template sentences and session ids; entropy-seeded when null.
    std::shared_ptr<EffectRandom> random;
    /// Today's words of a wordbook (wordbook id, review, learning mode, page, page size); a failed
    /// request answers an empty page. Required for question generation.
    std::function<QCoro::Task<ListeningWordsPage>(QString, bool, QString, int, int)> fetchWords;
    /// The daily goal, the page size of the word requests.
    std::function<int()> dailyGoal;
};

/// Lists the user's wordbooks, builds the dictation questions and scores answers. A run lives in
/// memory only; the service keeps no training state.
class ListeningTrainingService {
public:
    static inline const QString tag = QStringLiteral("ListeningTrainingService");
    static constexpr int fallbackPageSize = 20;
    /// A page must bring at least one in this many of its words new, or the paging ends.
    static constexpr int minNewWordsShare = 4;
    /// Words one run takes at most: its questions are answered one by one and each one's audio is
    /// fetched ahead, so the paging stops once it has this many.
    static constexpr int maxWordsPerRun = 500;
    /// Similarity from which an answer counts as correct (inclusive).
    static constexpr double correctThreshold = 0.9;

    explicit ListeningTrainingService(ListeningTrainingDependencies dependencies = {});
    ~ListeningTrainingService();

    QCoro::Task<QList<UserWordbook>> getUserWordbooks();
    /// The same, but none when the list could not be had (offline, a refused or garbled answer),
    /// which an empty list of a learner without wordbooks is not.
    QCoro::Task<std::optional<QList<UserWordbook>>> fetchUserWordbooks();
    QCoro::Task<QList<ListeningQuestion>> generateQuestionsFromLearningWords(
        QString wordbookId, ListeningQuestionType type, bool review);
    ListeningTrainingSession createSession(const QString &wordbookId, const QString &wordbookTitle,
        ListeningQuestionType type, QList<ListeningQuestion> questions);
    ListeningAnswer recordAnswer(const QString &questionId, const QString &userAnswer, const QString &correctAnswer,
        qint64 answerTime, int playCount) const;
    ListeningTrainingSession updateSessionProgress(
        const ListeningTrainingSession &session, const ListeningAnswer &answer) const;
    ListeningAnswerStatus checkAnswer(const QString &userAnswer, const QString &correctAnswer) const;

    static QString _normalizeAnswer(const QString &text);
    static double _calculateSimilarity(const QString &a, const QString &b);
    /// The word's example sentence, a template sentence around the word, or "" without a word.
    QString _extractSentenceFromWord(const ListeningSourceWord &word);
    QString _constructSimpleSentence(const QString &word);

private:
    ListeningTrainingDependencies m_deps;
};
