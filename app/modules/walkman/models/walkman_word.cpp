/*
 * Turns one word record into a JSON object in which an unset optional text becomes null, not an
 * empty string or a dropped key, so a reader finds the same keys for each word.
 */
#include "modules/walkman/models/walkman_word.h"

namespace {
// An unset optional gives a default-built Json, which is null; a set but empty text gives "", so
// the two stay distinct in the output.
Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(toStdString(*text)) : Json();
}
} // namespace

Json WalkmanWord::toJson() const
{
    Json out = Json::object();
    out["wordId"] = toStdString(wordId);
    out["word"] = toStdString(word);
    out["translation"] = toStdString(translation);
    out["pronunciation"] = optionalText(pronunciation);
    out["partOfSpeech"] = optionalText(partOfSpeech);
    out["difficulty"] = optionalText(difficulty);
    out["examples"] = optionalText(examples);
    out["exampleTranslation"] = optionalText(exampleTranslation);
    // Starts as an array so that a word without tags is written as [] and not as null.
    Json tagList = Json::array();
    for (const QString &tag : tags)
        tagList.push_back(toStdString(tag));
    out["tags"] = tagList;
    out["imageUrl"] = optionalText(imageUrl);
    out["learningMode"] = toStdString(learningMode);
    out["wordbookId"] = toStdString(wordbookId);
    out["wordbookTitle"] = toStdString(wordbookTitle);
    out["memoryStage"] = memoryStage;
    out["nextReviewDate"] = nullptr;
    out["isMastered"] = isMastered;
    out["firstLearnedAt"] = nullptr;
    out["lastLearnedAt"] = nullptr;
    return out;
}
