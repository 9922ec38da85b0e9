/*
 * Holds the calculations and log texts of the dictation's data. An answer rates itself by edit
 * distance to the correct text, and a session derives its figures from its list of answers on
 * every call, storing no totals. Sessions change by copying: copyWith returns a new one and leaves
 * the old untouched.
 */
#include "modules/listening_training/models/listening_training_models.h"

#include <algorithm>
#include <vector>

// Anything other than `word` prints as sentence, so a third enumerator would need its own case;
// the two functions below work the same way.
QString toString(ListeningQuestionType value)
{
    return value == ListeningQuestionType::word ? QStringLiteral("ListeningQuestionType.word")
                                                : QStringLiteral("ListeningQuestionType.sentence");
}

QString toString(ListeningInputMode value)
{
    return value == ListeningInputMode::keyboard ? QStringLiteral("ListeningInputMode.keyboard")
                                                 : QStringLiteral("ListeningInputMode.selection");
}

QString toString(ListeningAnswerStatus value)
{
    return value == ListeningAnswerStatus::correct ? QStringLiteral("ListeningAnswerStatus.correct")
                                                   : QStringLiteral("ListeningAnswerStatus.incorrect");
}

QString UserWordbook::toString() const
{
    return QStringLiteral("UserWordbook(id: %1, title: %2, wordCount: %3)").arg(id, title).arg(wordCount);
}

QString ListeningQuestion::toString() const
{
    // The multi-argument arg() fills all places in one pass, so a "%1" inside the text is not
    // replaced again. The `::` is needed because the member toString hides the free functions.
    return QStringLiteral("ListeningQuestion(id: %1, type: %2, text: %3, translation: %4)")
        .arg(id, ::toString(type), text, translation.value_or(QStringLiteral("null")));
}

// For "ab" and "b" the first row is 0 1, the row for 'a' becomes 1 1 and the row for 'b' 2 1; the
// last cell, 1, is the single deletion.
int levenshteinDistance(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // Two rows of the full table are enough: each cell needs only the row above.
    const qsizetype n = b.size();
    std::vector<int> above(size_t(n) + 1);
    std::vector<int> row(size_t(n) + 1);
    for (qsizetype j = 0; j <= n; ++j)
        above[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        row[0] = int(i);
        const QChar ca = a.at(i - 1);
        for (qsizetype j = 1; j <= n; ++j) {
            const int cost = ca == b.at(j - 1) ? 0 : 1;
            row[size_t(j)] = std::min({ above[size_t(j)] + 1, row[size_t(j - 1)] + 1, above[size_t(j - 1)] + cost });
        }
        // The finished row becomes the one above; the other holds old values that the next pass
        // overwrites from index 0. After the last swap the result is in `above`.
        std::swap(above, row);
    }
    return above[size_t(n)];
}

// Ignores case and outer spaces and divides by the length of the correct text: "кит" for "кот"
// gives (3 - 1) / 3 = 0.67, "дадада" for "да" gives (2 - 4) / 2 = -1.
double ListeningAnswer::accuracy() const
{
    if (correctAnswer.isEmpty())
        return 0.0;
    const QString a = correctAnswer.toLower().trimmed();
    const QString b = userAnswer.toLower().trimmed();
    if (a == b)
        return 1.0;
    const qsizetype length = a.size();
    // A correct text of spaces only passes the first test but is empty after trimming; this avoids
    // dividing by zero.
    if (length == 0)
        return 0.0;
    return double(length - levenshteinDistance(a, b)) / double(length);
}

QString ListeningAnswer::toString() const
{
    return QStringLiteral("ListeningAnswer(questionId: %1, status: %2, accuracy: %3)")
        .arg(questionId, ::toString(status), QString::number(accuracy(), 'f', 2));
}

double ListeningTrainingSession::progress() const
{
    return questions->isEmpty() ? 0.0 : double(currentIndex) / double(questions->size());
}

int ListeningTrainingSession::correctCount() const
{
    return int(std::count_if(answers.cbegin(), answers.cend(),
        [](const ListeningAnswer &a) { return a.status == ListeningAnswerStatus::correct; }));
}

double ListeningTrainingSession::accuracy() const
{
    return answers.isEmpty() ? 0.0 : double(correctCount()) / double(answers.size());
}

double ListeningTrainingSession::averageAnswerTime() const
{
    if (answers.isEmpty())
        return 0.0;
    qint64 total = 0;
    for (const ListeningAnswer &a : answers)
        total += a.answerTime;
    return double(total) / double(answers.size());
}

int ListeningTrainingSession::totalPlayCount() const
{
    int total = 0;
    for (const ListeningAnswer &a : answers)
        total += a.playCount;
    return total;
}

// The copy shares the question list through its shared_ptr, so recording an answer does not
// duplicate the questions. An end time once set cannot be removed this way.
ListeningTrainingSession ListeningTrainingSession::copyWith(std::optional<QList<ListeningAnswer>> newAnswers,
    std::optional<int> newIndex, std::optional<QDateTime> newEndTime) const
{
    ListeningTrainingSession copy = *this;
    if (newAnswers)
        copy.answers = std::move(*newAnswers);
    if (newIndex)
        copy.currentIndex = *newIndex;
    if (newEndTime)
        copy.endTime = newEndTime;
    return copy;
}

QString ListeningTrainingSession::toString() const
{
    return QStringLiteral("ListeningTrainingSession(sessionId: %1, dictionary: %2, progress: %3%)")
        .arg(sessionId, wordbookTitle, QString::number(progress() * 100, 'f', 1));
}
