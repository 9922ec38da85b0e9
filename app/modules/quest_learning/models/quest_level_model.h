#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

/// The kind of a quest question; the course has single-choice questions only.
enum class QuestionType { choice };

/// "choice" (the JSON form).
QString questionTypeName(QuestionType type);
/// "QuestionType.choice" (the text form).
QString questionTypeText(QuestionType type);

/// One example sentence of a knowledge point; spoken from its `reroror` text.
struct ExampleModel {
    QString reroror;
    QString chinese;
    std::optional<QString> audioUrl;

    Json toJson() const;
};

/// One unit of teaching text with its examples.
struct KnowledgePointModel {
    QString pointId;
    QString title;
    QString content;
    QList<ExampleModel> examples;
    std::optional<QString> audioUrl;
    std::optional<QString> imageUrl;
    std::optional<QString> videoUrl;
    QString type = QStringLiteral("text");

    Json toJson() const;
};

/// One single-choice question. An answer is right when its text equals `correctAnswer` exactly.
struct QuestionModel {
    QString questionId;
    QuestionType type = QuestionType::choice;
    QString question;
    QStringList options;
    QString correctAnswer;
    std::optional<QString> audioUrl;
    std::optional<QString> imageUrl;
    std::optional<QString> hint;
    std::optional<QString> userAnswer;
    std::optional<bool> isCorrect;

    Json toJson() const;
};

/// One level of the course. Built by the providers; the catalogue owns the records for the run and
/// the map writes `isUnlocked`, `isCompleted`, `score` and `completedAt` in place.
struct QuestLevelModel {
    QString levelId;
    QString levelName;
    QString description;
    int iconCode = 0;
    quint32 color = 0; ///< ARGB
    int order = 0;
    int requiredAccuracy = 0;
    bool isUnlocked = false;
    bool isCompleted = false;
    std::optional<int> score;
    std::optional<QDateTime> completedAt;
    QList<KnowledgePointModel> knowledgePoints;
    QList<QuestionModel> questions;

    Json toJson() const;
};

/// The catalogue's shared records: the map and the level page hold the same objects.
using QuestLevelPtr = std::shared_ptr<QuestLevelModel>;
using QuestLevelList = QList<QuestLevelPtr>;

Q_DECLARE_METATYPE(QuestLevelPtr)
