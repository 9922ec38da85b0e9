#pragma once

#include "base/json.h"
#include "modules/grammar/models/grammar_question.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

/// One fault found in the question-bank data: where it is and which rule it breaks.
struct GrammarBankProblem {
    QString file;
    QString list;
    QString questionId; ///< empty when the fault is not in one question
    QString rule;
    QString detail;

    /// "<file> [list <list>] [question <id>]: <rule>: <detail>".
    QString text() const;
};

/// The rules every list of the question banks obeys, and the check of a list against its shape
/// in the manifest. Used at load (a question that breaks a rule is dropped) and by the data test.
class GrammarBankValidator {
public:
    struct ParsedList {
        QList<GrammarQuestion> questions; ///< the questions that keep every rule, in file order
        QList<GrammarBankProblem> problems;
    };

    /// Parses a list file. Unreadable JSON gives no questions; a question breaking a rule (fields,
    /// 2 or 4 options, index in range, nothing empty, distinct options, unique id) is left out.
    static ParsedList parseList(const QString &file, const QString &list, const QByteArray &bytes);

    /// Looks up another present list by name ("same as" relations); null when it is not present.
    using ListLookup = std::function<const QList<GrammarQuestion> *(const QString &list)>;

    /// Checks the questions of a present list against its manifest entry: count, id blocks,
    /// topic ids, option counts, spread and positions of right answers, stem kinds and cycles,
    /// two-option pairs and places, catch-all options, gaps, relations to other lists, and the
    /// text rules a bank may ask for (no mixed-script word, one blank, the explanations' ending).
    static QList<GrammarBankProblem> checkShape(const QString &file, const QString &list,
        const QList<GrammarQuestion> &questions, const Json &shape, const ListLookup &lookup);

    /// Checks that a manifest entry adds up by itself (written or pending): known keys, a count,
    /// option counts, spreads, stem counts and two-option places that sum to the list's size,
    /// blocks that cover the list, positions inside it.
    static QList<GrammarBankProblem> checkManifestEntry(const QString &list, const Json &shape);

    /// The stem kind: "选择", "填空", "判断", "翻译" from the stem's opening, else "other".
    static QString stemKind(const QString &question);

    /// The keys a manifest entry may hold; anything else is a typo the check reports.
    static const QStringList &shapeKeys();
};
