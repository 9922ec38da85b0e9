#include "modules/dictionary/dictionary_fixture.h"
#include "support/hostile_bodies.h"
#include "support/log_capture.h"

#include "base/log_mask.h"

#include "utils/network_exceptions.h"

namespace {

using testsupport::dictAnswer;
using testsupport::dictItem;
using testsupport::Response;

// Request bodies are compared as parse followed by dump(), so whitespace in what the service sent
// makes no difference.
Json parsed(const QByteArray &body)
{
    return Json::parse(body.toStdString());
}

class DictionaryServiceTest : public testsupport::DictionaryTest {
protected:
    // Refers to the one shared instance, so what a search caches here is what a later query in the
    // same test finds.
    DictionaryService &service = DictionaryService::instance();
};

TEST_F(DictionaryServiceTest, ListSearchSendsTrimmedKeywordWithTheChineseFlagAndFillsTheCache)
{
    // One answer serves both inputs below; the third item has an empty query word on purpose.
    answerSearch(Json::array({ dictItem("книга", "书"), dictItem("книги", "书（复数）"), dictItem("", "空") }));
    struct Case {
        QString input;
        const char *keyword;
        bool chinese;
    };
    // The second input carries spaces on both sides: " 书 " must go out as "书" with the flag true,
    // while "книга" goes out unchanged with false.
    const Case cases[] = { { QStringLiteral(u"книга"), "книга", false }, { QStringLiteral(u" 书 "), "书", true } };
    for (const Case &c : cases) {
        // Empties the record first, so that lastRequest() below can only be this case's search.
        server->clearRequests();
        const QList<SearchResultItem> items = runTask(service.searchDictionaryList(c.input));
        const Json body = parsed(server->lastRequest().body);
        EXPECT_EQ(body.dump(), Json({ { "keyword", c.keyword }, { "chinese", c.chinese } }).dump());
        ASSERT_EQ(items.size(), 3);
        // The flag on an item follows the input, not the item: the same "книга" item gives false
        // for the Russian keyword and true for the Chinese one.
        EXPECT_EQ(items[0].isChinese, c.chinese);
        EXPECT_EQ(items[2].queryWord, QString());
        // The item without a query word is a line of the list but no cache key.
        EXPECT_EQ(service.rawEntryCache().size(), 2);
    }
}

TEST_F(DictionaryServiceTest, ListSearchFailuresGiveEmptyListsExceptServerFailureAndNoAnswer)
{
    struct Case {
        const char *name;
        Response response;
        // Three results must be told apart: an empty list, a DictionarySearchFailure carrying text
        // for the user, and an exception because no answer came.
        enum { empty, serverFailure, network } outcome;
        // Read only for serverFailure; the other outcomes leave it empty.
        const char *message;
    };
    // Unusable answers, such as a 500, a body that is not JSON or data that is not an array, give
    // an empty list. An explicit success:false throws instead, with the server's message or, when
    // there is none, the default "搜索失败".
    const Case cases[] = {
        { "status 500", Response::json(500, "{}"), Case::empty, "" },
        { "data null", Response::json(R"({"success":true,"data":null})"), Case::empty, "" },
        { "data an object", Response::json(R"({"success":true,"data":{"a":1}})"), Case::empty, "" },
        { "not json", Response::text("<html>oops</html>"), Case::empty, "" },
        { "empty body", Response::text(""), Case::empty, "" },
        { "success false, no message", Response::json(R"({"success":false})"), Case::serverFailure, "搜索失败" },
        { "success false, message", Response::json(R"({"success":false,"message":"维护中"})"), Case::serverFailure,
            "维护中" },
        { "dropped connection", Response::closeWithoutAnswer(), Case::network, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets this case's answer in place of the previous one on the same path.
        server->on("POST", DictionaryService::searchPath, c.response);
        switch (c.outcome) {
        case Case::empty:
            EXPECT_TRUE(runTask(service.searchDictionaryList(QStringLiteral(u"книга"))).isEmpty());
            break;
        case Case::serverFailure:
            // Written as try and catch because the text of the exception is checked as well as its
            // type.
            try {
                runTask(service.searchDictionaryList(QStringLiteral(u"книга")));
                ADD_FAILURE() << "no failure";
            } catch (const DictionarySearchFailure &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message));
            }
            break;
        case Case::network:
            // EXPECT_THROW also accepts derived types, so this fixes only that a dropped
            // connection surfaces as some std::runtime_error and not as an empty list.
            EXPECT_THROW(runTask(service.searchDictionaryList(QStringLiteral(u"книга"))), std::runtime_error);
            break;
        }
    }
}

TEST_F(DictionaryServiceTest, BadItemsAreDroppedOneByOne)
{
    // The second element is a text and no object, and the third has a text where the id should be
    // a number. Both go, and their neighbours "книга" and "дом" stay in order.
    Json items = Json::array({ dictItem("книга", "书"), Json("text"), dictItem("стол", "桌子", { { "id", "seven" } }),
        dictItem("дом", "房子") });
    answerSearch(items);
    const QList<SearchResultItem> result = runTask(service.searchDictionaryList(QStringLiteral(u"к")));
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].queryWord, QStringLiteral(u"книга"));
    EXPECT_EQ(result[1].queryWord, QStringLiteral(u"дом"));
}

TEST_F(DictionaryServiceTest, CachedItemWithDetailedContentAnswersWithoutRequest)
{
    // A content of nullopt leaves the contentJson key out altogether, which differs from sending
    // it empty.
    struct Case {
        const char *name;
        std::optional<Json> content;
        bool fromCache;
    };
    // What counts is whether there is content, not whether it can be read: "{not json" still
    // answers from the cache, while a missing key, "" and {} each lead to a new request.
    const Case cases[] = {
        { "object", Json({ { "translation", "书本" } }), true },
        { "text", Json(R"({"translation":"书本"})"), true },
        { "invalid text", Json("{not json"), true },
        { "missing", std::nullopt, false },
        { "empty text", Json(""), false },
        { "empty object", Json::object(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json item = dictItem("книга", "书");
        if (c.content)
            item["contentJson"] = *c.content;
        answerSearch(Json::array({ item, dictItem("книги", "书们") }));
        // Fills the cache. The record is cleared only after this, so searches() counts just the
        // requests of the word query.
        runTask(service.searchDictionaryList(QStringLiteral(u"книга")));
        server->clearRequests();
        const std::optional<DictionaryData> entry = runTask(service.queryDictionaryByWord(QStringLiteral(u"книга")));
        // An entry comes back on both ways, since a query that goes to the server meets the same
        // scripted answer.
        ASSERT_TRUE(entry);
        EXPECT_EQ(searches(), c.fromCache ? 0 : 1);
        EXPECT_EQ(entry->query, QStringLiteral(u"книга"));
    }
}

TEST_F(DictionaryServiceTest, TheCacheFindsTheLastItemOfAWordInSmallAndLargeAnswers)
{
    // A large answer's items stay places in its text; both kinds of cache keep one item a word.
    for (const int padding : { 0, 4000 }) {
        SCOPED_TRACE(padding);
        Json data = Json::array({ dictItem("книга", "书", { { "contentJson", R"({"translation":"第一"})" } }),
            dictItem("книги", "书们", { { "contentJson", R"({"translation":"复数"})" } }) });
        for (int i = 0; i < padding; ++i) {
            const std::string word = "слово" + std::to_string(i);
            data.push_back(dictItem(word.c_str(), "词", { { "contentJson", R"({"translation":"词语词语词语"})" } }));
        }
        data.push_back(dictItem("книга", "书", { { "contentJson", R"({"translation":"最后"})" } }));
        answerSearch(data);
        const QList<SearchResultItem> found = runTask(service.searchDictionaryList(QStringLiteral(u"книга")));
        ASSERT_EQ(found.size(), padding + 3);
        EXPECT_EQ(service.rawEntryCache().size(), padding + 2);
        EXPECT_TRUE(service.rawEntryCache().contains(QStringLiteral(u"книги")));
        EXPECT_FALSE(service.rawEntryCache().contains(QStringLiteral(u"книг")));
        if (padding)
            EXPECT_LE(service.rawEntryCache().indexBytes(), std::size_t(found.size()) * 8) << "kept as places";
        server->clearRequests();
        const std::optional<DictionaryData> last = runTask(service.queryDictionaryByWord(QStringLiteral(u"книга")));
        ASSERT_TRUE(last);
        EXPECT_EQ(last->translation, QStringLiteral(u"最后"));
        const std::optional<DictionaryData> other = runTask(service.queryDictionaryByWord(QStringLiteral(u"книги")));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->translation, QStringLiteral(u"复数"));
        EXPECT_EQ(searches(), 0);
    }
}

TEST_F(DictionaryServiceTest, PickRuleExactThenLastPartialThenFirstFallback)
{
    struct Case {
        const char *word;
        QStringList items;
        const char *picked;
    };
    // "книг" equals no item but is part of "книга" and "книги", and the later one wins. "стол"
    // takes its exact match although the partial match "столы" comes after it. "дом" matches
    // nothing, so the first item is taken.
    const Case cases[] = {
        { "книг", { "книга", "книги", "стол" }, "книги" },
        { "стол", { "книга", "стол", "столы" }, "стол" },
        { "дом", { "книга", "стол" }, "книга" },
    };
    for (const Case &c : cases) {
        Json data = Json::array();
        for (const QString &w : c.items)
            data.push_back(dictItem(w.toUtf8().constData(), "译"));
        // The rule is called directly on the data array, so neither the cache nor a request plays
        // a part.
        const std::optional<DictionaryData> entry = DictionaryService::_pickEntry(QString::fromUtf8(c.word), data);
        ASSERT_TRUE(entry) << c.word;
        EXPECT_EQ(entry->query, QString::fromUtf8(c.picked)) << c.word;
    }
    // Items that do not adapt are passed over; none left gives nothing.
    EXPECT_FALSE(DictionaryService::_pickEntry(QStringLiteral(u"x"), Json::array({ Json({ { "queryWord", "x" } }) })));
}

/// Moves a second on every reading, so the logger's throttle lets every line through.
class StridingClock : public fw::Clock {
public:
    // Adds before it returns, so the first reading is already 1000 ms past the start value and no
    // two readings are equal.
    qint64 nowMs() const override { return m_now += 1000; }

private:
    // Mutable because nowMs() is const and still has to advance the time.
    mutable qint64 m_now = 1'700'000'000'000;
};

TEST_F(DictionaryServiceTest, TheServersLongTextsAreCutInTheLog)
{
    // A word and a translation of a megabyte each: every line stays near the log's bound.
    const std::string huge(std::size_t(1) << 20, 'x');
    const Json data = Json::array({ dictItem(huge.c_str(), huge.c_str()), dictItem("дом", huge.c_str()) });
    fw::Clock &before = fw::Clock::instance();
    StridingClock striding;
    fw::Clock::setInstance(&striding);
    LogCapture capture(DictionaryService::logTag);
    // "дом" is the exact match of the second item, and "x" is a partial match of the
    // million-letter word in the first, so two kinds of match are logged with long texts.
    for (const QString &word : { QStringLiteral(u"дом"), QStringLiteral(u"x") }) {
        capture.clear();
        const std::optional<DictionaryData> entry = DictionaryService::_pickEntry(word, data);
        ASSERT_TRUE(entry);
        // Only the log is shortened: the translation in the entry still has all 1,048,576
        // characters.
        EXPECT_EQ(entry->translation.size(), qsizetype(huge.size())) << "the entry keeps the whole text";
        EXPECT_GE(capture.lines.size(), 4) << "every line of the match is logged";
        // The bound depends on maxDumpChars alone and not on the length of the server's texts; a
        // failure prints just the first 80 characters of the line.
        for (const auto &line : capture.lines)
            EXPECT_LT(line.message.size(), 3 * maxDumpChars + 200) << line.message.left(80).toStdString();
    }
    fw::Clock::setInstance(&before);
}

TEST_F(DictionaryServiceTest, DetailLookupPicksFromTheAnswerAndFallsBackToTheResultsShape)
{
    // Neither item is given content here, and the lookup must choose the exact word "книги" over
    // the first item.
    answerSearch(Json::array({ dictItem("книга", "书"), dictItem("книги", "书们") }));
    std::optional<DictionaryData> entry = runTask(service.queryDictionaryByWord(QStringLiteral(u"книги")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->translation, QStringLiteral(u"书们"));

    // Here data is an object with a results list, and the item names its word "query" where the
    // array shape uses "queryWord".
    const QByteArray results
        = R"({"success":true,"code":2000,"data":{"results":[{"query":"дом","translation":"房子"}],"total_count":1}})";
    server->on("POST", DictionaryService::searchPath, Response::json(results));
    entry = runTask(service.queryDictionaryByWord(QStringLiteral(u"дом")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->translation, QStringLiteral(u"房子"));

    // Each body spoils the results shape in its own way: a code other than 2000, success false, an
    // empty results list, and an envelope without success and code whose data is an empty array.
    // They all mean no entry and raise nothing.
    for (const QByteArray &body : { QByteArray(R"({"success":true,"code":2001,"data":{"results":[{"query":"a"}]}})"),
             QByteArray(R"({"success":false,"code":2000,"data":{"results":[{"query":"a"}]}})"),
             QByteArray(R"({"success":true,"code":2000,"data":{"results":[]}})"), QByteArray(R"({"data":[]})") }) {
        server->on("POST", DictionaryService::searchPath, Response::json(body));
        EXPECT_FALSE(runTask(service.queryDictionaryByWord(QStringLiteral(u"дом")))) << body.toStdString();
    }
    // No answer at all is not "no entry": the caller hears of the network failure.
    server->on("POST", DictionaryService::searchPath, Response::closeWithoutAnswer());
    EXPECT_THROW(runTask(service.queryDictionaryByWord(QStringLiteral(u"дом"))), NetworkException);
}

TEST(DictionaryAdapter, BuildsTheRecordFromFlatKeysAndContent)
{
    // These flat keys sit beside the content set below; the record is put together from both.
    Json item = dictItem("книга", "书",
        { { "id", 42 }, { "partOfSpeech", "名词" }, { "pronunciation", "[[ˈknʲiɡə]] 第1个音节" },
            { "originalForm", "книга" } });
    // The lists hold odd elements on purpose: a plain text, an object without "case" and a null
    // among the inflections, and the number 5 among the examples.
    item["contentJson"] = Json({ { "grammar",
                                     { { "gender", "阴性" },
                                         { "inflections",
                                             Json::array({ "книги", Json({ { "case", "二格" }, { "form", "книги" } }),
                                                 Json({ { "form", "книгу" } }), nullptr }) } } },
        { "usage",
            { { "examples",
                Json::array({ Json({ { "reroror", "Я читаю книгу" }, { "chinese", "我在读书" } }), 5 }) } } },
        { "ai_explanation", { { "usage_guide", "常用" } } } });
    const std::optional<DictionaryData> d = DictionaryService::_adaptApiDataToModel(item);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id, 42);
    EXPECT_EQ(d->type, QStringLiteral("word"));
    // Cleaning turns the doubled brackets into single ones and removes the syllable label with the
    // space before it.
    EXPECT_EQ(d->pronunciation.transcription, QStringLiteral(u"[ˈknʲiɡə]"));
    // The content's grammar has no part of speech, so the flat key supplies it, while the gender
    // on the next line comes from the content.
    EXPECT_EQ(d->grammar.partOfSpeech, QStringLiteral(u"名词"));
    EXPECT_EQ(d->grammar.gender, QStringLiteral(u"阴性"));
    // Four elements give three lines: the text is kept, case and form are joined as "二格：книги", a
    // form without a case stands alone, and the null is dropped.
    EXPECT_EQ(d->grammar.inflections,
        QStringList({ QStringLiteral(u"книги"), QStringLiteral(u"二格：книги"), QStringLiteral(u"книгу") }));
    ASSERT_TRUE(d->usage);
    // Unlike the null inflection, an example that is no object keeps its place as an empty
    // Example, so the size stays 2.
    ASSERT_EQ(d->usage->examples.size(), 2);
    EXPECT_EQ(d->usage->examples[1], Example{});
    // Related words are present but empty when the content has none, whereas sentenceAnalysis and
    // tables stay unset.
    ASSERT_TRUE(d->relatedWords);
    EXPECT_FALSE(d->relatedWords->hasAnyWords());
    ASSERT_TRUE(d->aiExplanation);
    EXPECT_EQ(d->aiExplanation->usageGuide, QStringLiteral(u"常用"));
    EXPECT_FALSE(d->sentenceAnalysis);
    EXPECT_FALSE(d->tables);
}

TEST(DictionaryAdapter, RefusesItemsItCannotRead)
{
    // In order: no translation, no query word, an id given as text, a pronunciation that is a text
    // instead of an object, a number among the synonyms, and an array in place of the item. One
    // wrong type deep in the content refuses the whole item.
    const Json refused[] = {
        Json({ { "queryWord", "книга" } }),
        Json({ { "translation", "书" } }),
        dictItem("книга", "书", { { "id", "1" } }),
        dictItem("книга", "书", { { "contentJson", { { "pronunciation", "text" } } } }),
        dictItem("книга", "书", { { "contentJson", { { "related_words", { { "synonyms", Json::array({ 1 }) } } } } } }),
        Json::array(),
    };
    for (const Json &item : refused)
        EXPECT_FALSE(DictionaryService::_adaptApiDataToModel(item)) << item.dump();
    // Content in a text that is no JSON is ignored: the flat keys alone make the entry.
    const auto d = DictionaryService::_adaptApiDataToModel(dictItem("книга", "书", { { "contentJson", "{oops" } }));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->translation, QStringLiteral(u"书"));
    // The content's pronunciation wins over the flat text.
    const auto p = DictionaryService::_adaptApiDataToModel(dictItem("книга", "书",
        { { "pronunciation", "[[x]]" }, { "contentJson", { { "pronunciation", { { "transcription", "y" } } } } } }));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pronunciation.transcription, QStringLiteral("y"));
}

TEST(DictionaryAdapter, TranscriptionCleaning)
{
    // The label is removed wherever it stands, with one digit or several: "[[a]]第12个音节[[b]]"
    // becomes "[a][b]". Without a number, as in "第个音节", it is ordinary text and stays.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        { u"[[ˈknʲiɡə]] 第1个音节", u"[ˈknʲiɡə]" },
        { u"  [a]  ", u"[a]" },
        { u"[[a]]第12个音节[[b]]", u"[a][b]" },
        { u"第个音节", u"第个音节" },
        { u"", u"" },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(DictionaryService::_cleanTranscription(QString::fromUtf16(in)), QString::fromUtf16(out));
}

TEST(CaseRelationReader, AcceptsEveryShapeOfData)
{
    const Json relation = Json({ { "caseDescription", "四格" }, { "meaning", "看见某物" },
        { "examples",
            Json::array({ Json({ { "rerororExample", "Я вижу дом" }, { "chineseTranslation", "我看见房子" } }) }) } });
    // The list may come bare or under "relations", "data" or "caseRelations". In the third shape
    // "caseRelations" is null, which must not stop the reader from going on to "data".
    const Json shapes[] = {
        Json::array({ relation }),
        Json({ { "relations", Json::array({ relation }) } }),
        Json({ { "caseRelations", nullptr }, { "data", Json::array({ relation }) } }),
        Json({ { "caseRelations", Json::array({ relation }) } }),
    };
    const CaseRelationResult expected = CaseRelationResult::fromJson(shapes[0]);
    // Makes sure the yardstick holds something; otherwise the comparisons below would also pass if
    // every shape were read as empty.
    ASSERT_EQ(expected.caseRelations.size(), 1);
    EXPECT_EQ(expected.caseRelations[0].examples.size(), 1);
    for (const Json &shape : shapes)
        EXPECT_EQ(CaseRelationResult::fromJson(shape), expected) << shape.dump();
    // Its own written form reads back.
    EXPECT_EQ(CaseRelationResult::fromJson(expected.toJson()), expected);
    EXPECT_TRUE(CaseRelationResult::fromJson(Json("x")).caseRelations.isEmpty());
    EXPECT_TRUE(CaseRelationResult::fromJson(Json::object()).caseRelations.isEmpty());
    // A text or an object without a known key is merely empty, but a known key holding the wrong
    // type is an error the caller hears of.
    EXPECT_THROW(CaseRelationResult::fromJson(Json({ { "relations", "no" } })), JsonDecodeError);
}

TEST(CaseRelationReader, FlatExamplesAlternativeKeysAndDroppedElements)
{
    // The example's two texts stand on the relation itself here, without an examples list, and are
    // gathered into a single example.
    const CaseRelation flat = CaseRelation::fromJson(
        Json({ { "case_description", "三格" }, { "rerororExample", "Дай мне" }, { "chineseTranslation", "给我" } }));
    EXPECT_EQ(flat.caseDescription, QStringLiteral(u"三格"));
    ASSERT_EQ(flat.examples.size(), 1);
    EXPECT_EQ(flat.examples[0].rerororExample, QStringLiteral(u"Дай мне"));

    const CaseRelationExample alt = CaseRelationExample::fromJson(Json({ { "text", "a" }, { "translate", "b" } }));
    EXPECT_EQ(alt.rerororExample, QStringLiteral("a"));
    EXPECT_EQ(alt.chineseTranslation, QStringLiteral("b"));
    EXPECT_TRUE(CaseRelation::fromJson(Json({ { "meaning", "m" } })).examples.isEmpty());

    // Of five elements the first and third remain. The bare text, the numeric description and the
    // relation with a bad example are dropped, the last one as a whole and not just its example.
    const CaseRelationResult mixed = CaseRelationResult::fromJson(Json::array({ Json({ { "caseDescription", "1" } }),
        "text", Json({ { "caseDescription", "3" } }), Json({ { "caseDescription", 4 } }),
        Json({ { "caseDescription", "5" }, { "examples", Json::array({ "bad" }) } }) }));
    ASSERT_EQ(mixed.caseRelations.size(), 2);
    EXPECT_EQ(mixed.caseRelations[1].caseDescription, QStringLiteral("3"));
}

TEST(CaseRelationPos, VerbTestAndTagConversion)
{
    // "adverb" contains "verb" and "adv." contains "v.", yet neither is a verb; "adverb verb" is
    // one, because a separate "verb" stands beside the adverb.
    const std::pair<const char16_t *, bool> verbs[] = {
        { u"动词", true },
        { u"v.", true },
        { u"vt.", true },
        { u"vi.", true },
        { u"глагол", true },
        { u"VERB", true },
        { u"INFN", true },
        { u"adverb verb", true },
        { u"", false },
        { u"noun", false },
        { u"名词", false },
        { u"adjective", false },
        { u"adverb", false },
        { u"adv.", false },
    };
    for (const auto &[pos, isVerb] : verbs)
        EXPECT_EQ(CaseRelationPos::_isVerb(QString::fromUtf16(pos)), isVerb) << QString::fromUtf16(pos).toStdString();
    // Tags match in either case, as "grnd" shows. A tag outside the table comes back exactly as
    // given, so "PREP" stays upper case and "conj" lower case.
    const std::pair<const char *, const char *> tags[] = {
        { "INFN", "verb" },
        { "VERB", "verb" },
        { "grnd", "verb" },
        { "NOUN", "noun" },
        { "NPRO", "noun" },
        { "ADJS", "adjective" },
        { "SUPR", "adjective" },
        { "PRON", "pronoun" },
        { "ADVB", "adverb" },
        { "PREP", "PREP" },
        { "conj", "conj" },
    };
    for (const auto &[tag, pos] : tags)
        EXPECT_EQ(CaseRelationPos::_convertMorphologyPosToPartOfSpeech(QLatin1String(tag)), QLatin1String(pos)) << tag;
    // Chains the two functions: a tag that passes through unconverted must not be taken for a
    // verb.
    EXPECT_FALSE(CaseRelationPos::_isVerb(CaseRelationPos::_convertMorphologyPosToPartOfSpeech("PREP")));
}

TEST_F(DictionaryServiceTest, CaseRelationQueryEnvelopeRules)
{
    const QString path = DictionaryService::caseRelationPath;
    struct Case {
        const char *name;
        Response response;
        std::optional<int> count; ///< none: no result
    };
    // A result needs both success true and code 2000. Null data is then a result with no
    // relations, which differs from no result. A dropped connection gives no result here, where
    // the list search throws.
    const Case cases[] = {
        { "ok", Response::json(R"({"success":true,"code":2000,"message":"","data":[{"caseDescription":"四格"}]})"), 1 },
        { "data null", Response::json(R"({"success":true,"code":2000,"message":"","data":null})"), 0 },
        { "code 2001", Response::json(R"({"success":true,"code":2001,"message":"x","data":[]})"), std::nullopt },
        { "success false", Response::json(R"({"success":false,"code":2000,"message":"x","data":[]})"), std::nullopt },
        { "status 500", Response::json(500, "{}"), std::nullopt },
        { "message a number", Response::json(R"({"success":true,"code":2000,"message":5,"data":[]})"), std::nullopt },
        { "data a bad object", Response::json(R"({"success":true,"code":2000,"data":{"relations":3}})"), std::nullopt },
        { "dropped", Response::closeWithoutAnswer(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->on("POST", path, c.response);
        const std::optional<CaseRelationResult> r = runTask(service.queryCaseRelation(QStringLiteral(u" видеть ")));
        EXPECT_EQ(r.has_value(), c.count.has_value());
        // A mismatch is already reported above; the guard keeps an empty optional from being
        // dereferenced.
        if (r && c.count) {
            EXPECT_EQ(r->caseRelations.size(), *c.count);
        }
    }
    // Looks at the request of the last case, which is recorded although its connection was
    // dropped: " видеть " went out trimmed.
    EXPECT_EQ(parsed(server->lastRequest().body).dump(), Json({ { "rerororWord", "видеть" } }).dump());
    server->clearRequests();
    // A word of spaces alone is empty after trimming, so the call ends without a result and
    // without a request.
    EXPECT_FALSE(runTask(service.queryCaseRelation(QStringLiteral("  "))));
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(DictionaryServiceTest, AnswersNestedTooDeepFailCleanlyAndDeepContentIsSkipped)
{
    for (const int depth : testsupport::hostileDepths) {
        SCOPED_TRACE(depth);
        // The second argument supplies a success envelope, so depth, not a failure code, is what
        // the readers have to refuse.
        const QByteArray deep = testsupport::deepAnswer(depth, R"("success":true,"code":2000)");
        // The whole answer too deep: no result, whichever call meets it.
        server->on("POST", DictionaryService::searchPath, Response::json(deep));
        server->on("POST", DictionaryService::caseRelationPath, Response::json(deep));
        EXPECT_TRUE(runTask(service.searchDictionaryList(QStringLiteral(u"дом"))).isEmpty());
        EXPECT_FALSE(runTask(service.queryDictionaryByWord(QStringLiteral(u"дом"))));
        EXPECT_FALSE(runTask(service.queryCaseRelation(QStringLiteral(u"идти"))));

        // A shallow answer whose contentJson text is that deep: the entry comes from its flat keys.
        Json item = testsupport::dictItem("дом", "房子");
        // Stored as a text, so the outer answer parses normally and the depth is met only when the
        // content text is parsed by itself.
        item["contentJson"] = deep.toStdString();
        answerSearch(Json::array({ item }));
        const std::optional<DictionaryData> entry = runTask(service.queryDictionaryByWord(QStringLiteral(u"дом")));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->translation, QStringLiteral(u"房子"));
        Json parsed;
        // The content parser reports the depth through its return value and does not throw, which
        // is what lets the adapter go on with the flat keys.
        EXPECT_FALSE(DictionaryService::_parseContentJson(&item["contentJson"], parsed));
    }
}

} // namespace
