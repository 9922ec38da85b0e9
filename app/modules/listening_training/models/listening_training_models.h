#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

enum class ListeningQuestionType { word, sentence };
enum class ListeningInputMode { keyboard, selection };
enum class ListeningAnswerStatus { correct, incorrect };

/// "ListeningQuestionType.word" and the like, as the logs write them.
QString toString(ListeningQuestionType value);
QString toString(ListeningInputMode value);
QString toString(ListeningAnswerStatus value);

/// One of the user's wordbooks as offered for training. Equal when the ids are.
struct UserWordbook {
    QString id;
    QString title = QStringLiteral("未知词书");
    QString description;
    qint64 wordCount = 0;
    QString category = QStringLiteral("其它");

    bool operator==(const UserWordbook &other) const { return id == other.id; }
    QString toString() const;
};

/// One dictation item: the Reroror text spoken and to be written. Equal by id, type and text.
struct ListeningQuestion {
    QString id;
    ListeningQuestionType type = ListeningQuestionType::word;
    QString text;
    std::optional<QString> translation;

    bool operator==(const ListeningQuestion &other) const
    {
        return id == other.id && type == other.type && text == other.text;
    }
    QString toString() const;
};

/// Levenshtein distance over UTF-16 code units (insertions, deletions, substitutions cost 1).
int levenshteinDistance(const QString &a, const QString &b);

/// One submitted answer.
struct ListeningAnswer {
    QString questionId;
    QString userAnswer;
    QString correctAnswer;
    ListeningAnswerStatus status = ListeningAnswerStatus::incorrect;
    qint64 answerTime = 0;
    int playCount = 0;

    /// How close the answer came, letters and punctuation alike; at most 1 and below 0 for an
    /// answer far longer than the text.
    double accuracy() const;
    bool operator==(const ListeningAnswer &) const = default;
    QString toString() const;
};

/// A run of questions with the answers given so far; every recorded answer makes a new copy.
struct ListeningTrainingSession {
    QString sessionId;
    QString wordbookId;
    QString wordbookTitle;
    ListeningQuestionType questionType = ListeningQuestionType::word;
    /// Shared by every copy of the session.
    std::shared_ptr<const QList<ListeningQuestion>> questions = std::make_shared<const QList<ListeningQuestion>>();
    QList<ListeningAnswer> answers;
    int currentIndex = 0;
    QDateTime startTime;
    std::optional<QDateTime> endTime;

    double progress() const;
    int correctCount() const;
    double accuracy() const;
    double averageAnswerTime() const;
    int totalPlayCount() const;
    int questionCount() const { return int(questions->size()); }

    /// A copy with the given fields replaced; an absent end time keeps the old one.
    ListeningTrainingSession copyWith(std::optional<QList<ListeningAnswer>> newAnswers = std::nullopt,
        std::optional<int> newIndex = std::nullopt, std::optional<QDateTime> newEndTime = std::nullopt) const;
    QString toString() const;
};
