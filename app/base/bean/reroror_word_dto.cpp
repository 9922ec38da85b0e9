#include "base/bean/reroror_word_dto.h"

RerororWordDto RerororWordDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "RerororWordDto");
    RerororWordDto w;
    w.wordId = (member(o, "wordId") ? asText(o, "wordId") : asText(o, "id")).value_or(QString());
    w.word = asText(o, "word").value_or(QString());
    w.translation = asText(o, "translation").value_or(QString());
    w.pronunciation = asText(o, "pronunciation");
    w.partOfSpeech = asText(o, "partOfSpeech");
    w.difficulty = asText(o, "difficulty");
    w.examples = asText(o, "examples");
    w.description = asText(o, "description");
    w.exampleTranslation = asText(o, "exampleTranslation");
    if (member(o, "tags"))
        w.tags = textList(o, "tags");
    return w;
}

WordbookInfoDto WordbookInfoDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "WordbookInfoDto");
    WordbookInfoDto info;
    info.wordbookId = asText(o, "wordbookId");
    info.title = asText(o, "title");
    info.description = asText(o, "description");
    info.category = asText(o, "category");
    info.wordCount = optNumber(o, "wordCount");
    return info;
}
