/*
 * Decodes the words and the header of a word page. Several reads discard their result: they exist
 * so that a wrongly typed value fails the record even though no member holds it.
 */
#include "base/bean/reroror_word_dto.h"

namespace {
// The server's dates are only checked: a record with a date that does not parse is refused.
void checkWordDate(const Json &o, const char *key)
{
    const std::optional<QString> text = jsonread::optText(o, key);
    // An absent date passes; a text that is present must parse, and the error then quotes both key
    // and text.
    if (text && !jsonread::parseDateTime(*text))
        throw JsonDecodeError(std::string("\"") + key + "\": not an ISO-8601 date-time: " + toStdString(*text));
}
} // namespace

RerororWordDto RerororWordDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "RerororWordDto");
    RerororWordDto w;
    w.wordId = text(o, "wordId");
    w.word = text(o, "word");
    w.translation = text(o, "translation");
    w.pronunciation = optText(o, "pronunciation");
    w.partOfSpeech = optText(o, "partOfSpeech");
    w.difficulty = optText(o, "difficulty");
    w.examples = optText(o, "examples");
    w.description = optText(o, "description");
    w.exampleTranslation = optText(o, "exampleTranslation");
    optText(o, "imageUrl");
    // Without this test an absent key would become an empty list, and the optional could no longer
    // show that no tags were sent.
    if (member(o, "tags"))
        w.tags = textList(o, "tags");
    textList(o, "distractors");
    checkWordDate(o, "createdAt");
    checkWordDate(o, "updatedAt");
    return w;
}

WordbookInfoDto WordbookInfoDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "WordbookInfoDto");
    WordbookInfoDto info;
    // Checked but not kept, like the keys in the loop below.
    text(o, "wordbookId");
    info.title = text(o, "title");
    for (const char *key : { "description", "coverImageUrl", "category", "authorName" })
        optText(o, key);
    info.wordCount = integer(o, "wordCount");
    info.difficulty = optText(o, "difficulty");
    boolean(o, "isPublic");
    checkWordDate(o, "createdAt");
    return info;
}
