/*
 * Turns the server's JSON into learned words and pages of them, and writes words, pages and
 * requests back as JSON. A page decodes its list through the word's own decoder, so an error in
 * one word leaves through the page as an exception and no partial page is returned. Words and
 * pages are written with all their keys, while a request leaves out text filters that are not in
 * use.
 */
#include "modules/learning_record/models/learned_word_dto.h"

namespace {

void putIfSet(Json &out, const char *key, const std::optional<QString> &value)
{
    // Unset and empty are treated alike: the key is left out, not sent as null or "".
    if (value && !value->isEmpty())
        out[key] = toStdString(*value);
}

} // namespace

QString learningModeLabel(const QString &mode)
{
    if (mode == QStringLiteral("traditional"))
        return QStringLiteral("传统模式");
    if (mode == QStringLiteral("flashcard"))
        return QStringLiteral("卡片模式");
    // An unknown mode is shown by its wire name, so "quiz" would stay "quiz".
    return mode;
}

LearnedWordDto LearnedWordDto::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "learned word");
    LearnedWordDto w;
    w.wordId = jsonread::text(o, "wordId");
    w.word = jsonread::text(o, "word");
    w.translation = jsonread::text(o, "translation");
    // Optional members keep "not given" apart from an empty text.
    w.pronunciation = jsonread::optText(o, "pronunciation");
    // Members of few values, shared among the words.
    w.partOfSpeech = jsonread::shared(jsonread::optText(o, "partOfSpeech"));
    w.difficulty = jsonread::shared(jsonread::optText(o, "difficulty"));
    w.examples = jsonread::optText(o, "examples");
    w.exampleTranslation = jsonread::optText(o, "exampleTranslation");
    w.tags = jsonread::textList(o, "tags");
    w.imageUrl = jsonread::optText(o, "imageUrl");
    // These three repeat from word to word, as a page of 20 words may come from a single wordbook.
    // Texts that differ for each word, such as `wordId` and `translation`, are not put through
    // `shared`.
    w.learningMode = jsonread::shared(jsonread::text(o, "learningMode"));
    w.wordbookId = jsonread::shared(jsonread::text(o, "wordbookId"));
    w.wordbookTitle = jsonread::shared(jsonread::text(o, "wordbookTitle"));
    w.memoryStage = jsonread::integer(o, "memoryStage");
    w.nextReviewDate = jsonread::dateTime(o, "nextReviewDate");
    w.isMastered = jsonread::boolean(o, "isMastered");
    w.firstLearnedAt = jsonread::dateTime(o, "firstLearnedAt");
    w.lastLearnedAt = jsonread::dateTime(o, "lastLearnedAt");
    return w;
}

Json LearnedWordDto::toJson() const
{
    // Mirrors `fromJson` key by key. A new member needs a line in both, or a word written and read
    // back no longer equals the original.
    Json out = Json::object();
    out["wordId"] = jsonwrite::text(wordId);
    out["word"] = jsonwrite::text(word);
    out["translation"] = jsonwrite::text(translation);
    // The key is written even when the optional is unset, unlike the filters of a request.
    out["pronunciation"] = jsonwrite::text(pronunciation);
    out["partOfSpeech"] = jsonwrite::text(partOfSpeech);
    out["difficulty"] = jsonwrite::text(difficulty);
    out["examples"] = jsonwrite::text(examples);
    out["exampleTranslation"] = jsonwrite::text(exampleTranslation);
    out["tags"] = jsonwrite::textList(tags);
    out["imageUrl"] = jsonwrite::text(imageUrl);
    out["learningMode"] = jsonwrite::text(learningMode);
    out["wordbookId"] = jsonwrite::text(wordbookId);
    out["wordbookTitle"] = jsonwrite::text(wordbookTitle);
    out["memoryStage"] = memoryStage;
    out["nextReviewDate"] = jsonwrite::dateTime(nextReviewDate);
    out["isMastered"] = isMastered;
    out["firstLearnedAt"] = jsonwrite::dateTime(firstLearnedAt);
    out["lastLearnedAt"] = jsonwrite::dateTime(lastLearnedAt);
    return out;
}

LearnedWordsResponseDto LearnedWordsResponseDto::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "learned words page");
    LearnedWordsResponseDto page;
    page.learnedWords = jsonread::records<LearnedWordDto>(o, "learnedWords");
    page.totalCount = jsonread::integer(o, "totalCount");
    // A page that names neither its number nor its size reads as page 1 with 20 words, the same
    // values a request starts with.
    page.currentPage = jsonread::optInt(o, "currentPage").value_or(1);
    page.pageSize = jsonread::optInt(o, "pageSize").value_or(LearnedWordsRequestDto::defaultPageSize);
    page.totalPages = jsonread::integer(o, "totalPages");
    // Taken from the answer as sent, not worked out from `currentPage` and `totalPages`, so the
    // decoder does not notice when they disagree.
    page.hasNext = jsonread::boolean(o, "hasNext");
    page.hasPrevious = jsonread::boolean(o, "hasPrevious");
    return page;
}

Json LearnedWordsResponseDto::toJson() const
{
    Json out = Json::object();
    out["learnedWords"] = jsonwrite::records(learnedWords);
    out["totalCount"] = totalCount;
    out["currentPage"] = currentPage;
    out["pageSize"] = pageSize;
    out["totalPages"] = totalPages;
    out["hasNext"] = hasNext;
    out["hasPrevious"] = hasPrevious;
    return out;
}

Json LearnedWordsRequestDto::toJson() const
{
    Json out = Json::object();
    // With `learningMode` "flashcard" and no wordbook, the body holds `learningMode` and the six
    // keys below, but no `wordbookId`.
    putIfSet(out, "learningMode", learningMode);
    putIfSet(out, "wordbookId", wordbookId);
    // The two flags are sent even when false, so the body states them in every request.
    out["masteredOnly"] = masteredOnly;
    out["reviewOnly"] = reviewOnly;
    out["page"] = page;
    out["pageSize"] = pageSize;
    out["sortBy"] = toStdString(sortBy);
    out["sortOrder"] = toStdString(sortOrder);
    return out;
}
