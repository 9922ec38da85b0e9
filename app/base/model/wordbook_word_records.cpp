/*
 * Reads words and word pages from JSON, writes a word back, and builds the request bodies for word
 * search and for adding words. Two helpers do the optional reads: a missing key gives an unset or
 * default value, while a wrongly typed one throws out of the whole parse. Page words stay
 * RerororWordDto until toRerororWord converts them; RerororWord::fromJson builds the same struct
 * straight from JSON.
 */
#include "base/model/wordbook_word_records.h"

namespace {
std::optional<QString> wordRecordText(const Json &o, const char *key)
{
    const Json *v = jsonread::member(o, key);
    if (!v)
        return std::nullopt;
    return jsonread::as<QString>(*v, key);
}

template <typename T> T wordPageValue(const Json &o, const char *key, T fallback)
{
    const Json *v = jsonread::member(o, key);
    return v ? jsonread::as<T>(*v, key) : fallback;
}
} // namespace

RerororWord RerororWord::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "RerororWord");
    RerororWord w;
    // Presence of "wordId" decides: a number there throws even when "id" holds a good string. With
    // neither key the id is empty.
    w.wordId
        = (jsonread::member(o, "wordId") ? wordRecordText(o, "wordId") : wordRecordText(o, "id")).value_or(QString());
    w.word = wordRecordText(o, "word").value_or(QString());
    w.translation = wordRecordText(o, "translation").value_or(QString());
    w.pronunciation = wordRecordText(o, "pronunciation");
    w.explanation = wordRecordText(o, "explanation");
    w.exampleSentence = wordRecordText(o, "exampleSentence");
    w.exampleTranslation = wordRecordText(o, "exampleTranslation");
    w.category = wordRecordText(o, "category");
    w.difficulty = wordRecordText(o, "difficulty");
    return w;
}

Json RerororWord::toJson() const
{
    Json o = Json::object();
    // Written as "id", which fromJson reads back through its second choice.
    o["id"] = toStdString(wordId);
    o["word"] = toStdString(word);
    o["translation"] = toStdString(translation);
    // Holding pointers means no optional is copied before it is tested.
    const std::pair<const char *, const std::optional<QString> *> optional[] = {
        { "pronunciation", &pronunciation },
        { "explanation", &explanation },
        { "exampleSentence", &exampleSentence },
        { "exampleTranslation", &exampleTranslation },
        { "category", &category },
        { "difficulty", &difficulty },
    };
    for (const auto &[key, value] : optional)
        if (*value)
            o[key] = toStdString(**value);
    return o;
}

// The description fills explanation and partOfSpeech fills category; both example fields stay
// unset.
RerororWord RerororWordDto::toRerororWord() const
{
    RerororWord w;
    w.wordId = wordId;
    w.word = word;
    w.translation = translation;
    w.pronunciation = pronunciation;
    w.difficulty = difficulty;
    w.explanation = description;
    w.category = partOfSpeech;
    return w;
}

WordbookWordsResponse WordbookWordsResponse::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "WordbookWordsResponse");
    WordbookWordsResponse r;
    if (const Json *words = jsonread::member(o, "words")) {
        if (!words->is_array())
            throw JsonDecodeError(std::string("\"words\": expected an array, got ") + jsonTypeName(*words));
        // One word that fails to parse loses the page, including the words already appended.
        for (const Json &item : *words)
            r.words.append(RerororWordDto::fromJson(jsonread::object(item, "words[]")));
    }
    // These fallbacks repeat the struct's initial values, so change both together: without any of
    // these keys the result is page 1 of 1, size 20.
    r.totalCount = wordPageValue<qint64>(o, "totalCount", 0);
    r.currentPage = wordPageValue<qint64>(o, "currentPage", 1);
    r.pageSize = wordPageValue<qint64>(o, "pageSize", 20);
    r.totalPages = wordPageValue<qint64>(o, "totalPages", 1);
    r.hasNext = wordPageValue<bool>(o, "hasNext", false);
    r.hasPrevious = wordPageValue<bool>(o, "hasPrevious", false);
    const Json *info = jsonread::member(o, "wordbookInfo");
    // Missing info is parsed from an empty object, so WordbookInfoDto::fromJson decides the result
    // either way.
    r.wordbookInfo = WordbookInfoDto::fromJson(info ? *info : Json::object());
    return r;
}

Json RerororWordSearchRequest::toJson() const
{
    Json o = Json::object();
    o["keyword"] = toStdString(keyword);
    o["chinese"] = false;
    return o;
}

Json AddWordsToWordbookRequest::toJson() const
{
    Json o = Json::object();
    o["wordbookId"] = toStdString(wordbookId);
    o["wordIds"] = jsonwrite::textList(wordIds);
    return o;
}
