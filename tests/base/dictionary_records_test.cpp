#include "base/bean/dictionary_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Json dictJson(const char *text)
{
    return Json::parse(text);
}

// Returns the keys in the order the object iterates them, which lets tests compare the order of
// writing and see which keys are left out.
std::vector<std::string> dictKeys(const Json &obj)
{
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Absent parts are written in two ways: id and reroror are left out entirely, while the seven
// optional sections keep their keys with null.
TEST(DictionaryRecords, AnEmptyEntryTakesTheDefaultsAndWritesNullsForAbsentParts)
{
    const DictionaryData d = DictionaryData::fromJson(Json::object());
    EXPECT_FALSE(d.id);
    EXPECT_TRUE(d.type.isEmpty() && d.query.isEmpty() && d.originalForm.isEmpty() && d.translation.isEmpty());
    EXPECT_FALSE(d.reroror);
    EXPECT_EQ(d.pronunciation.transcription, QString());
    EXPECT_EQ(d.grammar, Grammar{});
    EXPECT_FALSE(d.usage || d.relatedWords || d.etymology || d.culturalNotes || d.aiExplanation || d.sentenceAnalysis
        || d.tables);

    const Json out = d.toJson();
    EXPECT_EQ(dictKeys(out),
        (std::vector<std::string>{ "type", "query", "original_form", "translation", "pronunciation", "grammar", "usage",
            "related_words", "etymology", "cultural_notes", "ai_explanation", "sentence_analysis", "tables" }));
    for (const char *key :
        { "usage", "related_words", "etymology", "cultural_notes", "ai_explanation", "sentence_analysis", "tables" })
        EXPECT_TRUE(out[key].is_null()) << key;
    EXPECT_EQ(out["pronunciation"].dump(), std::string(R"({"transcription":""})"));
    EXPECT_EQ(out["grammar"].dump(),
        std::string(R"({"part_of_speech":null,"gender":null,"case":null,"tense":null,"inflections":null})"));
}

TEST(DictionaryRecords, AFullEntryRoundTripsInFieldOrder)
{
    // The sample includes a null tense, empty lists and an empty table row, forms that a careless
    // round trip could drop or turn into one another.
    const Json full = dictJson(R"({"id":7,"type":"word","query":"книга","original_form":"книга","reroror":"книга",
        "translation":"书","pronunciation":{"transcription":"ˈknʲiɡə"},
        "grammar":{"part_of_speech":"noun","gender":"f","case":"nomn","tense":null,"inflections":["книги"]},
        "usage":{"examples":[{"reroror":"a","chinese":"b"}],"expressions":[],"contexts":[]},
        "related_words":{"synonyms":["том"],"antonyms":[],"word_family":[]},
        "etymology":"e","cultural_notes":"c",
        "ai_explanation":{"detailed_meaning":"1","usage_guide":"2","learning_tips":"3","common_mistakes":"4"},
        "sentence_analysis":{"direct_translation":"d","grammar_analysis":"g","structure":"s","idioms_explained":["i"]},
        "tables":[{"title":"t","rows":[["a","b"],[]]}]})");
    const DictionaryData d = DictionaryData::fromJson(full);
    EXPECT_EQ(d.toJson(), full);
    EXPECT_EQ(d.toJson().dump(), full.dump());
    EXPECT_EQ(DictionaryData::fromJson(d.toJson()), d);
}

// A value of the wrong kind fails the whole record, however deep it sits. It is neither skipped
// nor converted: "7" and 7.5 are not accepted as an id, and one number among strings spoils the
// list. A missing part is a different matter: the empty result item at the end decodes.
TEST(DictionaryRecords, WrongKindsFailTheEntry)
{
    const char *cases[] = {
        R"({"id":"7"})",
        R"({"id":7.5})",
        R"({"pronunciation":"ˈknʲiɡə"})",
        R"({"grammar":{"inflections":["a",1]}})",
        R"({"usage":{"examples":["a"]}})",
        R"({"related_words":{"synonyms":"том"}})",
        R"({"tables":[{"rows":[["a",2]]}]})",
        R"({"tables":{"title":"t"}})",
        R"({"etymology":1})",
    };
    for (const char *text : cases)
        EXPECT_THROW(DictionaryData::fromJson(dictJson(text)), JsonDecodeError) << text;
    EXPECT_THROW(DictionarySearchResult::fromJson(dictJson(R"({"total_count":"3"})")), JsonDecodeError);
    EXPECT_THROW(DictionarySearchResult::fromJson(dictJson(R"({"has_more":1})")), JsonDecodeError);
    EXPECT_EQ(DictionarySearchResult::fromJson(dictJson(R"({"results":[{}],"total_count":1})")).results.size(), 1);
}

TEST(DictionaryRecords, ComputedTextsOfEntriesAndSearchItems)
{
    DictionaryData d;
    // The field is present but empty here, and the word must still fall back to originalForm, so
    // testing for presence alone would not be enough.
    d.reroror = QString();
    d.originalForm = QStringLiteral(u"книга");
    EXPECT_EQ(d.rerororWord(), QStringLiteral(u"книга"));
    d.reroror = std::nullopt;
    d.originalForm = QString();
    EXPECT_EQ(d.rerororWord(), QString());

    // An absent list and an empty one stay distinct: the first leaves the optional unset, the
    // second sets it to an empty list.
    Grammar g = Grammar::fromJson(dictJson("{}"));
    EXPECT_FALSE(g.inflections);
    g = Grammar::fromJson(dictJson(R"({"inflections":[]})"));
    ASSERT_TRUE(g.inflections);
    EXPECT_TRUE(g.inflections->isEmpty());

    RelatedWords words;
    EXPECT_FALSE(words.hasAnyWords());
    words.synonyms = { QStringLiteral(u"том") };
    EXPECT_TRUE(words.hasAnyWords());

    SearchResultItem chinese;
    chinese.isChinese = true;
    // With reroror empty, title and subtitle both fall back to the query word.
    chinese.reroror = QString();
    chinese.queryWord = QStringLiteral(u"书");
    EXPECT_EQ(chinese.displayTitle(), QStringLiteral(u"书"));
    EXPECT_EQ(chinese.displaySubtitle(), QStringLiteral(u"书"));
    EXPECT_EQ(chinese.toString(),
        QStringLiteral(
            u"SearchResultItem(displayTitle: 书, displaySubtitle: 书, partOfSpeech: null, isChinese: true)"));

    SearchResultItem reroror
        = SearchResultItem::fromJson(dictJson(R"({"queryWord":"книга","translation":"书","partOfSpeech":"noun"})"));
    EXPECT_EQ(reroror.displayTitle(), QStringLiteral(u"книга"));
    EXPECT_EQ(reroror.displaySubtitle(), QStringLiteral(u"书"));
    // Unlike a dictionary entry, a search item writes its id and reroror keys even when the input
    // had neither.
    EXPECT_EQ(dictKeys(reroror.toJson()),
        (std::vector<std::string>{ "id", "queryWord", "translation", "partOfSpeech", "pronunciation", "originalForm",
            "reroror", "isChinese", "isSpellSuggestion" }));
    EXPECT_EQ(SearchResultItem::fromJson(reroror.toJson()), reroror);
    EXPECT_EQ((DictionarySearchRequest{ QStringLiteral("a"), true }.toJson().dump()),
        std::string(R"({"keyword":"a","chinese":true})"));
}

TEST(DictionaryRecords, ASearchItemTellsAnEmptyTextFromNoneInTheRoomOfAString)
{
    // A list search holds one item per item of its answer: its optional texts take a string's room,
    // and still write "" and null apart.
    EXPECT_LE(sizeof(SearchResultItem), 168u);
    struct Case {
        const char *value;
        const char *written;
        bool present;
    };
    const Case cases[] = {
        { "absent", "null", false },
        { "null", "null", false },
        { R"("")", R"("")", true },
        { R"("сущ.")", R"("сущ.")", true },
    };
    for (const char *key : { "partOfSpeech", "pronunciation", "originalForm", "reroror" }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(key) + " " + c.value);
            Json in = dictJson(R"({"queryWord":"книга","translation":"书"})");
            if (std::string(c.value) != "absent")
                in[key] = Json::parse(c.value);
            const SearchResultItem item = SearchResultItem::fromJson(in);
            const Json out = item.toJson();
            EXPECT_EQ(out[key].dump(), c.written);
            EXPECT_EQ(SearchResultItem::fromJson(out), item);
            const std::optional<QString> read = std::string(key) == "partOfSpeech" ? item.partOfSpeech
                : std::string(key) == "pronunciation"                              ? item.pronunciation
                : std::string(key) == "originalForm"                               ? item.originalForm
                                                                                   : item.reroror;
            EXPECT_EQ(read.has_value(), c.present);
        }
    }
    SearchResultItem empty;
    empty.reroror = QString();
    EXPECT_TRUE(empty.reroror) << "a null string set is an empty text, not none";
    EXPECT_NE(empty, SearchResultItem{});
    EXPECT_EQ(empty.rerororWord(), empty.queryWord);
}

TEST(DictionaryRecords, SearchItemsShareARepeatedTranslation)
{
    const Json in = dictJson(R"({"queryWord":"книга","translation":"书本"})");
    const SearchResultItem first = SearchResultItem::fromJson(in);
    const SearchResultItem second = SearchResultItem::fromJson(in);
    EXPECT_EQ(first.translation.constData(), second.translation.constData());
}

TEST(DictionaryRecords, TheEnvelopeDecodesDataOnlyWhenPresent)
{
    int calls = 0;
    const auto decode = [&](const Json &v) {
        ++calls;
        return jsonread::as<qint64>(v, "data");
    };
    // Without a "data" key the decoder must not run; calling it with a null would make it throw on
    // a valid answer that carries no payload.
    const auto empty = dictionary::ApiResponse<qint64>::fromJson(dictJson(R"({"success":true,"code":200})"), decode);
    EXPECT_TRUE(empty.success);
    EXPECT_EQ(empty.code, 200);
    EXPECT_FALSE(empty.data);
    EXPECT_EQ(calls, 0);
    // An envelope without success or code is accepted, and the decoder runs once for the value
    // present.
    EXPECT_EQ(dictionary::ApiResponse<qint64>::fromJson(dictJson(R"({"data":5})"), decode).data, 5);
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(dictionary::ApiResponse<qint64>::fromJson(dictJson(R"({"message":3})"), decode), JsonDecodeError);
}

} // namespace
