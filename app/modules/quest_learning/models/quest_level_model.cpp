/*
 * Turns the level records into JSON objects from the top down: a level writes its plain fields and
 * hands its knowledge points and questions on as lists, and a knowledge point does the same with
 * its examples. The jsonwrite helpers take both plain and optional fields, so a key is written
 * whether or not its value is present. Nothing is read back or changed here.
 */
#include "modules/quest_learning/models/quest_level_model.h"

// The switch has no default, so a compiler that checks enum switches can point here when a kind is
// added. Until a new kind gets its own return, it would be written as "choice".
QString questionTypeName(QuestionType type)
{
    switch (type) {
    case QuestionType::choice:
        break;
    }
    return QStringLiteral("choice");
}

QString questionTypeText(QuestionType type)
{
    return QStringLiteral("QuestionType.") + questionTypeName(type);
}

Json ExampleModel::toJson() const
{
    Json out = Json::object();
    out["reroror"] = jsonwrite::text(reroror);
    out["chinese"] = jsonwrite::text(chinese);
    out["audioUrl"] = jsonwrite::text(audioUrl);
    return out;
}

Json KnowledgePointModel::toJson() const
{
    Json out = Json::object();
    out["pointId"] = jsonwrite::text(pointId);
    out["title"] = jsonwrite::text(title);
    out["content"] = jsonwrite::text(content);
    out["examples"] = jsonwrite::records(examples);
    out["audioUrl"] = jsonwrite::text(audioUrl);
    out["imageUrl"] = jsonwrite::text(imageUrl);
    out["videoUrl"] = jsonwrite::text(videoUrl);
    out["type"] = jsonwrite::text(type);
    return out;
}

Json QuestionModel::toJson() const
{
    Json out = Json::object();
    out["questionId"] = jsonwrite::text(questionId);
    // Written by name and not by number, so reordering the enum leaves the JSON unchanged.
    out["type"] = jsonwrite::text(questionTypeName(type));
    out["question"] = jsonwrite::text(question);
    out["options"] = jsonwrite::textList(options);
    out["correctAnswer"] = jsonwrite::text(correctAnswer);
    out["audioUrl"] = jsonwrite::text(audioUrl);
    out["imageUrl"] = jsonwrite::text(imageUrl);
    out["hint"] = jsonwrite::text(hint);
    out["userAnswer"] = jsonwrite::text(userAnswer);
    // The test asks whether a value is present, not whether it is true: an optional holding false
    // gives false, and an empty one gives null.
    out["isCorrect"] = isCorrect ? Json(*isCorrect) : Json(nullptr);
    return out;
}

Json QuestLevelModel::toJson() const
{
    Json out = Json::object();
    out["levelId"] = jsonwrite::text(levelId);
    out["levelName"] = jsonwrite::text(levelName);
    out["description"] = jsonwrite::text(description);
    out["iconCode"] = iconCode;
    // Widened because an opaque colour does not fit a signed 32-bit int: 0xFF000000 is written as
    // 4278190080, not as a negative number.
    out["color"] = qint64(color);
    out["order"] = order;
    out["requiredAccuracy"] = requiredAccuracy;
    out["isUnlocked"] = isUnlocked;
    out["isCompleted"] = isCompleted;
    // Both branches must have one type, so the int is rewrapped as 64-bit. A score of 0 counts as
    // present and is not written as missing.
    out["score"] = jsonwrite::integer(score ? std::optional<qint64>(*score) : std::nullopt);
    out["completedAt"] = jsonwrite::dateTime(completedAt);
    out["knowledgePoints"] = jsonwrite::records(knowledgePoints);
    out["questions"] = jsonwrite::records(questions);
    return out;
}
