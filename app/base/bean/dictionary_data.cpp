/*
 * Turns dictionary entries, suggestion lines and search answers from JSON into value records, and
 * writes most of them back. A reader first takes its input as an object, then pulls members by key
 * through jsonread and hands nested objects to the nested type's own fromJson. A wrong type deep
 * inside an entry therefore throws out of the outermost call, and no half-filled record is
 * returned. The writers mirror this with toJson and jsonwrite. Key strings are spelled out
 * separately in both directions, so a renamed key must change in the reader and the writer
 * together.
 */
#include "base/bean/dictionary_data.h"

namespace {

QList<Example> dictExamples(const Json &obj, const char *key)
{
    return jsonread::records<Example>(obj, key);
}

// Writes an absent record as JSON null, so its key stays in the output and reads back as absent.
template <class T> Json dictOptObject(const std::optional<T> &value)
{
    return value ? value->toJson() : Json();
}

// Starting from an explicit array makes an empty table come out as [] rather than null. Two rows,
// "a","b" and "c", become [["a","b"],["c"]]; rows may differ in length.
Json dictRows(const QList<QStringList> &rows)
{
    Json out = Json::array();
    for (const QStringList &row : rows)
        out.push_back(jsonwrite::textList(row));
    return out;
}

} // namespace

Pronunciation Pronunciation::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "pronunciation");
    return { jsonread::text(obj, "transcription") };
}

Json Pronunciation::toJson() const
{
    Json out = Json::object();
    out["transcription"] = toStdString(transcription);
    return out;
}

Grammar Grammar::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "grammar");
    Grammar g;
    g.partOfSpeech = jsonread::optText(obj, "part_of_speech");
    g.gender = jsonread::optText(obj, "gender");
    g.grammaticalCase = jsonread::optText(obj, "case");
    g.tense = jsonread::optText(obj, "tense");
    // The guard keeps "not given" apart from "given but empty": a missing or null key leaves the
    // optional unset, while [] stores an empty list. The two compare as different in operator==.
    if (jsonread::member(obj, "inflections"))
        g.inflections = jsonread::textList(obj, "inflections");
    return g;
}

Json Grammar::toJson() const
{
    Json out = Json::object();
    out["part_of_speech"] = jsonwrite::text(partOfSpeech);
    out["gender"] = jsonwrite::text(gender);
    out["case"] = jsonwrite::text(grammaticalCase);
    out["tense"] = jsonwrite::text(tense);
    out["inflections"] = jsonwrite::textList(inflections);
    return out;
}

Example Example::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "example");
    // The values are matched to the fields by position, and both are texts, so reordering the
    // struct's fields would swap them here without a compile error.
    return { jsonread::text(obj, "reroror"), jsonread::text(obj, "chinese") };
}

Json Example::toJson() const
{
    Json out = Json::object();
    out["reroror"] = toStdString(reroror);
    out["chinese"] = toStdString(chinese);
    return out;
}

Usage Usage::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "usage");
    // All three lists have the same type and are filled by position; this order must follow the
    // declaration order in Usage.
    return { dictExamples(obj, "examples"), dictExamples(obj, "expressions"), dictExamples(obj, "contexts") };
}

Json Usage::toJson() const
{
    Json out = Json::object();
    out["examples"] = jsonwrite::records(examples);
    out["expressions"] = jsonwrite::records(expressions);
    out["contexts"] = jsonwrite::records(contexts);
    return out;
}

RelatedWords RelatedWords::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "related_words");
    return { jsonread::textList(obj, "synonyms"), jsonread::textList(obj, "antonyms"),
        jsonread::textList(obj, "word_family") };
}

Json RelatedWords::toJson() const
{
    Json out = Json::object();
    out["synonyms"] = jsonwrite::textList(synonyms);
    out["antonyms"] = jsonwrite::textList(antonyms);
    out["word_family"] = jsonwrite::textList(wordFamily);
    return out;
}

AIExplanation AIExplanation::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "ai_explanation");
    return { jsonread::text(obj, "detailed_meaning"), jsonread::text(obj, "usage_guide"),
        jsonread::text(obj, "learning_tips"), jsonread::text(obj, "common_mistakes") };
}

Json AIExplanation::toJson() const
{
    Json out = Json::object();
    out["detailed_meaning"] = toStdString(detailedMeaning);
    out["usage_guide"] = toStdString(usageGuide);
    out["learning_tips"] = toStdString(learningTips);
    out["common_mistakes"] = toStdString(commonMistakes);
    return out;
}

SentenceAnalysis SentenceAnalysis::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "sentence_analysis");
    return { jsonread::text(obj, "direct_translation"), jsonread::text(obj, "grammar_analysis"),
        jsonread::text(obj, "structure"), jsonread::textList(obj, "idioms_explained") };
}

Json SentenceAnalysis::toJson() const
{
    Json out = Json::object();
    out["direct_translation"] = toStdString(directTranslation);
    out["grammar_analysis"] = toStdString(grammarAnalysis);
    out["structure"] = toStdString(structure);
    out["idioms_explained"] = jsonwrite::textList(idiomsExplained);
    return out;
}

TableData TableData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "tables[]");
    TableData t;
    t.title = jsonread::text(obj, "title");
    // A missing or null "rows" skips the block and leaves the table with its title and no rows.
    if (const Json *rows = jsonread::member(obj, "rows")) {
        // Checked by hand because the loop below would also accept an object and walk its values
        // as if they were rows.
        if (!rows->is_array())
            throw JsonDecodeError(std::string("\"rows\": expected an array, got ") + jsonTypeName(*rows));
        for (const Json &row : *rows) {
            // The list reader takes an object and a key, not a bare value, so each row is wrapped
            // under a temporary key to get the same strict checks as other text lists. A null row
            // reads as an empty list and keeps its place: [["a"],null] gives two rows, the second
            // empty.
            Json holder = Json::object();
            holder["row"] = row;
            t.rows.append(jsonread::textList(holder, "row"));
        }
    }
    return t;
}

Json TableData::toJson() const
{
    Json out = Json::object();
    out["title"] = toStdString(title);
    out["rows"] = dictRows(rows);
    return out;
}

// An empty text counts as missing here, so "" falls back just as an unset value does. The result
// can still be empty when originalForm is empty too.
QString DictionaryData::rerororWord() const
{
    return reroror && !reroror->isEmpty() ? *reroror : originalForm;
}

DictionaryData DictionaryData::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "entry");
    DictionaryData d;
    d.id = jsonread::optInt(obj, "id");
    // Any text is accepted and stored as it came; the value is not compared with the known entry
    // types.
    d.type = jsonread::text(obj, "type");
    d.query = jsonread::text(obj, "query");
    d.originalForm = jsonread::text(obj, "original_form");
    d.reroror = jsonread::optText(obj, "reroror");
    d.translation = jsonread::text(obj, "translation");
    const Json *pron = jsonread::member(obj, "pronunciation");
    // These two members are not optional in the record, so a missing one is decoded from an empty
    // object and gets its defaults from the same reader. Written back, a missing pronunciation
    // becomes an object with an empty "transcription", not null.
    d.pronunciation = Pronunciation::fromJson(pron ? *pron : Json::object());
    const Json *grammar = jsonread::member(obj, "grammar");
    d.grammar = Grammar::fromJson(grammar ? *grammar : Json::object());
    // Unlike the two members above, the optional blocks stay unset when missing, so callers can
    // tell "no block" from a block with empty lists.
    d.usage = jsonread::optRecord<Usage>(obj, "usage");
    d.relatedWords = jsonread::optRecord<RelatedWords>(obj, "related_words");
    d.etymology = jsonread::optText(obj, "etymology");
    d.culturalNotes = jsonread::optText(obj, "cultural_notes");
    d.aiExplanation = jsonread::optRecord<AIExplanation>(obj, "ai_explanation");
    d.sentenceAnalysis = jsonread::optRecord<SentenceAnalysis>(obj, "sentence_analysis");
    d.tables = jsonread::optRecords<TableData>(obj, "tables");
    return d;
}

Json DictionaryData::toJson() const
{
    Json out = Json::object();
    // "id" and "reroror" are left out when unset, whereas the other optional members below are
    // written as null. Both forms read back as unset.
    if (id)
        out["id"] = *id;
    out["type"] = toStdString(type);
    out["query"] = toStdString(query);
    out["original_form"] = toStdString(originalForm);
    if (reroror)
        out["reroror"] = toStdString(*reroror);
    out["translation"] = toStdString(translation);
    out["pronunciation"] = pronunciation.toJson();
    out["grammar"] = grammar.toJson();
    out["usage"] = dictOptObject(usage);
    out["related_words"] = dictOptObject(relatedWords);
    out["etymology"] = jsonwrite::text(etymology);
    out["cultural_notes"] = jsonwrite::text(culturalNotes);
    out["ai_explanation"] = dictOptObject(aiExplanation);
    out["sentence_analysis"] = dictOptObject(sentenceAnalysis);
    // Unset tables become null and an empty list becomes [], so the difference survives a round
    // trip.
    out["tables"] = tables ? jsonwrite::records(*tables) : Json();
    return out;
}

// Falls back to the query word, not to originalForm as the entry's method of the same name does,
// even when the item carries an original form.
QString SearchResultItem::rerororWord() const
{
    return reroror && !reroror->isEmpty() ? *reroror : queryWord;
}

// Works as a pair with displaySubtitle. With isChinese set, queryWord "书" and reroror "книга", the
// title is "книга" and the subtitle "书"; without a reroror text both show "书". With the flag
// clear, the query word is the title and the translation the subtitle.
QString SearchResultItem::displayTitle() const
{
    return isChinese ? rerororWord() : queryWord;
}

QString SearchResultItem::displaySubtitle() const
{
    return isChinese ? queryWord : translation;
}

// Prints the derived display texts rather than the raw fields; an unset part of speech appears as
// the word null.
QString SearchResultItem::toString() const
{
    return QStringLiteral("SearchResultItem(displayTitle: ") + displayTitle() + QStringLiteral(", displaySubtitle: ")
        + displaySubtitle() + QStringLiteral(", partOfSpeech: ") + partOfSpeech.value_or(QStringLiteral("null"))
        + QStringLiteral(", isChinese: ") + (isChinese ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(")");
}

SearchResultItem SearchResultItem::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "search item");
    SearchResultItem s;
    s.id = jsonread::optInt(obj, "id");
    s.queryWord = jsonread::text(obj, "queryWord");
    // Items of one search often share a translation (a word's forms, its senses): held once.
    s.translation = jsonread::shared(jsonread::text(obj, "translation"));
    s.partOfSpeech = jsonread::shared(jsonread::optText(obj, "partOfSpeech"));
    s.pronunciation = jsonread::optText(obj, "pronunciation");
    s.originalForm = jsonread::optText(obj, "originalForm");
    s.reroror = jsonread::optText(obj, "reroror");
    s.isChinese = jsonread::boolean(obj, "isChinese");
    s.isSpellSuggestion = jsonread::boolean(obj, "isSpellSuggestion");
    return s;
}

Json SearchResultItem::toJson() const
{
    Json out = Json::object();
    // Unlike an entry's id, an unset id here is still written, as null, so an item has the same
    // nine keys whatever it holds.
    out["id"] = jsonwrite::integer(id);
    out["queryWord"] = toStdString(queryWord);
    out["translation"] = toStdString(translation);
    out["partOfSpeech"] = jsonwrite::text(partOfSpeech);
    out["pronunciation"] = jsonwrite::text(pronunciation);
    out["originalForm"] = jsonwrite::text(originalForm);
    out["reroror"] = jsonwrite::text(reroror);
    out["isChinese"] = isChinese;
    out["isSpellSuggestion"] = isSpellSuggestion;
    return out;
}

// Both keys are sent for every request, including "chinese" when it is false.
Json DictionarySearchRequest::toJson() const
{
    Json out = Json::object();
    out["keyword"] = toStdString(keyword);
    out["chinese"] = chinese;
    return out;
}

DictionarySearchResult DictionarySearchResult::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "search result");
    DictionarySearchResult r;
    // One malformed entry fails the whole answer instead of being skipped. The two checks below
    // can still discard entries already decoded: a "total_count" of "5", a text, throws even when
    // each result was valid.
    r.results = jsonread::records<DictionaryData>(obj, "results");
    (void)jsonread::integer(obj, "total_count");
    (void)jsonread::boolean(obj, "has_more");
    return r;
}
