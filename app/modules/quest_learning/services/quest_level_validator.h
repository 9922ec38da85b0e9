#pragma once

#include "base/json.h"
#include "modules/quest_learning/models/quest_level_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// One fault found in the built-in level data: where it is and which rule it breaks.
struct QuestLevelProblem {
    QString file;
    QString levelId; ///< empty when the fault is not inside one level
    QString itemId; ///< the knowledge point, question or pair; empty when not inside one
    QString rule;
    QString detail;

    /// "<file>[ <level id>][ item <item id>]: <rule>[: <detail>]".
    QString text() const;
};

/// A Reroror prompt with its Chinese answer, the stored form of a generated question.
struct QuestQuestionPair {
    QString q;
    QString a;
};

/// One level as the data file stores it. A literal level holds its knowledge points and questions
/// (options in stored order); a generated level holds its question pairs and the number its one
/// knowledge point carries, and has no stored description.
struct QuestStoredLevel {
    QString levelId;
    QString levelName;
    QString description;
    int iconCode = 0;
    quint32 color = 0;
    int order = 0;
    int requiredAccuracy = 0;
    bool isUnlocked = false;
    QList<KnowledgePointModel> knowledgePoints;
    QList<QuestionModel> questions;
    int knowledgePointNumber = -1; ///< generated levels only
    QList<QuestQuestionPair> pairs;

    bool isGenerated() const { return knowledgePointNumber >= 0; }
    /// The number in "level_<n>".
    int levelNumber() const;
};

/// The rules every level file obeys, and the check of a level against its entry in the manifest
/// "level_shapes.json". Used at load (a level that breaks a rule is left out and logged) and by
/// the data tests.
class QuestLevelValidator {
public:
    struct ParsedFile {
        QString provider;
        QList<QuestStoredLevel> levels; ///< the levels that keep every rule, in file order
        QList<QuestLevelProblem> problems;
    };

    /// Parses one level file. Kinds are strict (a number where a text belongs is a fault), unknown
    /// keys are faults, ids run from 1 without repeats, every question has four distinct options
    /// holding its answer once, nothing is empty. A level with any fault is left out whole.
    static ParsedFile parseFile(const QString &file, const QByteArray &bytes);

    /// Checks a parsed level against its manifest entry: counts of knowledge points, examples,
    /// questions or pairs, the numbers the ids carry, where the stored answer sits, distinct
    /// answers and quoted prompts of a generated level.
    static QList<QuestLevelProblem> checkShape(const QString &file, const QuestStoredLevel &level, const Json &shape);

    /// The keys a manifest entry may hold.
    static const QStringList &shapeKeys();
};
