/*
 * Decodes JSON text into the wordbook records and checks three things: the defaults for missing
 * keys, the refusal of wrong types, and the exact text that records and request bodies are written
 * back as. Two tables pin the colours chosen for a category and for a title. The last two tests
 * run CustomWordbookService against a fake server, to show how decoding failures surface there: a
 * bad list item is dropped, while a bad envelope is logged and thrown to the caller. The earlier
 * tests need no running app.
 */
#include "support/app_harness.h"

#include "base/http_utils.h"
#include "design/design_tokens.h"
#include "design/wordbook_theme_color.h"
#include "modules/custom_wordbook/custom_wordbook.h"
#include "modules/custom_wordbook/custom_wordbook_service.h"
#include "support/log_capture.h"

#include <QDateTime>

namespace {

Json parseRecord(const char *text)
{
    return Json::parse(text);
}

TEST(WordbookWordRecord, DefaultsAndKeptFields)
{
    // An empty object is a valid record: the three plain strings come out empty and the optional
    // members stay unset, so callers can tell a missing value from an empty one.
    const RerororWordDto empty = RerororWordDto::fromJson(Json::object());
    EXPECT_TRUE(empty.wordId.isEmpty() && empty.word.isEmpty() && empty.translation.isEmpty());
    EXPECT_FALSE(empty.pronunciation || empty.partOfSpeech || empty.difficulty || empty.examples || empty.description
        || empty.exampleTranslation || empty.tags);

    // The numeric "id" must be ignored here, because a number in a key that is read as a string
    // makes the decoder throw. A null "imageUrl" counts as missing and is accepted, while the
    // number 5 in the same key is refused in the next test.
    const RerororWordDto w = RerororWordDto::fromJson(parseRecord(R"({"wordId": "7", "word": "кот",
        "translation": "猫", "partOfSpeech": "n.", "examples": "Кот спит.", "tags": ["动物", "A1级"],
        "imageUrl": null, "distractors": ["собака"], "createdAt": "2024-05-01T08:00:00Z", "id": 99})"));
    EXPECT_EQ(w.wordId, QStringLiteral("7"));
    EXPECT_EQ(w.examples, QStringLiteral("Кот спит."));
    EXPECT_EQ(w.tags, (QStringList{ QStringLiteral("动物"), QStringLiteral("A1级") }));

    // "id" is not a fallback for this record.
    EXPECT_TRUE(RerororWordDto::fromJson(parseRecord(R"({"id": "3"})")).wordId.isEmpty());

    // The conversion puts partOfSpeech into category. The examples text is not carried over: "Кот
    // спит." is set on the record, yet exampleSentence stays empty.
    const RerororWord plain = w.toRerororWord();
    EXPECT_EQ(plain.wordId, QStringLiteral("7"));
    EXPECT_EQ(plain.category, QStringLiteral("n."));
    EXPECT_FALSE(plain.exampleSentence.has_value());
}

TEST(WordbookWordRecord, WrongTypesAreRefused)
{
    // Apart from the last row, each text has a single key of the wrong type, so a failure names
    // the key whose check was lost. The tags rows cover both levels: a string in place of the
    // list, and a list whose item is a number. The last row is an array where an object is needed.
    const char *bad[] = {
        R"({"wordId": 7})",
        R"({"word": ["кот"]})",
        R"({"translation": 1})",
        R"({"examples": ["a", "b"]})",
        R"({"tags": "动物"})",
        R"({"tags": [1]})",
        R"({"imageUrl": 5})",
        R"({"distractors": "собака"})",
        R"({"createdAt": "yesterday"})",
        R"({"updatedAt": 1700000000})",
        R"([1, 2])",
    };
    for (const char *text : bad)
        EXPECT_THROW(RerororWordDto::fromJson(parseRecord(text)), JsonDecodeError) << text;
}

TEST(WordbookInfoRecord, DefaultsAndTypes)
{
    const WordbookInfoDto empty = WordbookInfoDto::fromJson(Json::object());
    EXPECT_TRUE(empty.title.isEmpty());
    EXPECT_EQ(empty.wordCount, 0);
    EXPECT_FALSE(empty.difficulty);

    // The date has a space between day and time instead of a T, and this form must decode too. A
    // text that is no date at all, such as "soon" below, is refused rather than replaced by a
    // default.
    const WordbookInfoDto info = WordbookInfoDto::fromJson(
        parseRecord(R"({"wordbookId": "b1", "title": "基础俄语", "wordCount": 45, "difficulty": "easy",
            "isPublic": true, "createdAt": "2024-01-02 03:04:05"})"));
    EXPECT_EQ(info.title, QStringLiteral("基础俄语"));
    EXPECT_EQ(info.wordCount, 45);
    EXPECT_EQ(info.difficulty, QStringLiteral("easy"));

    // Numbers are not coerced: 4.5 is not cut down to 4, and the text "45" is not read as 45.
    const char *bad[] = {
        R"({"isPublic": 1})", // a boolean here, unlike the custom wordbook
        R"({"wordCount": 4.5})",
        R"({"wordCount": "45"})",
        R"({"wordbookId": 3})",
        R"({"authorName": false})",
        R"({"createdAt": "soon"})",
    };
    for (const char *text : bad)
        EXPECT_THROW(WordbookInfoDto::fromJson(parseRecord(text)), JsonDecodeError) << text;

    // A page without a header still has one, empty.
    const WordbookWordsResponse page = WordbookWordsResponse::fromJson(parseRecord(R"({"words": []})"));
    EXPECT_TRUE(page.wordbookInfo.title.isEmpty());
    // A bad field inside the nested header fails the whole page. Only an absent header is replaced
    // by an empty one.
    EXPECT_THROW(WordbookWordsResponse::fromJson(parseRecord(R"({"wordbookInfo": {"isPublic": 0}})")), JsonDecodeError);
}

TEST(CustomWordbookRecord, DefaultsIdsAndJsonForm)
{
    // Missing dates are filled with the time of decoding, which can't be compared exactly. The
    // value must fall between one second before the call and one second after it, which leaves
    // room for rounding.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const CustomWordbook empty = CustomWordbook::fromJson(Json::object());
    EXPECT_TRUE(empty.wordbookId.isEmpty());
    EXPECT_EQ(empty.difficulty, QStringLiteral("初级"));
    EXPECT_EQ(empty.category, QStringLiteral("其它"));
    EXPECT_EQ(empty.isPublic, 0);
    EXPECT_EQ(empty.wordCount, 0);
    EXPECT_FALSE(empty.words.has_value());
    EXPECT_GE(empty.createdAt, before);
    EXPECT_LE(empty.updatedAt, QDateTime::currentDateTime().addSecs(1));

    // Here "id" does stand in for "wordbookId", unlike in the word record above. When both are
    // present "wordbookId" wins, so "a" is kept and "b" is ignored.
    EXPECT_EQ(CustomWordbook::fromJson(parseRecord(R"({"id": "x"})")).wordbookId, QStringLiteral("x"));
    EXPECT_EQ(
        CustomWordbook::fromJson(parseRecord(R"({"wordbookId": "a", "id": "b"})")).wordbookId, QStringLiteral("a"));

    const CustomWordbook book = CustomWordbook::fromJson(parseRecord(R"({"wordbookId": "c1", "title": "旅行",
        "isPublic": 1, "userId": "u", "createdAt": "2024-03-04T05:06:07.000", "updatedAt": "2024-03-05T05:06:07.000",
        "wordCount": 2, "words": [{"wordId": "w", "word": "да"}]})"));
    // The comparison is on text, so key order counts as well as values. The book is read from
    // "wordbookId" but written as "id", and the same holds for its word. The unset description is
    // left out, defaults such as 初级 are written, and the word's missing translation becomes an
    // empty string.
    EXPECT_EQ(book.toJson().dump(),
        R"({"id":"c1","title":"旅行","difficulty":"初级","category":"其它","isPublic":1,"userId":"u",)"
        R"("createdAt":"2024-03-04T05:06:07.000","updatedAt":"2024-03-05T05:06:07.000","wordCount":2,)"
        R"("words":[{"id":"w","word":"да","translation":""}]})");

    // isPublic is an integer in this record, so both true and 1.0 are refused, although 1.0 equals
    // a whole number. An object in place of the words list is refused as well.
    const char *bad[] = {
        R"({"isPublic": true})",
        R"({"isPublic": 1.0})",
        R"({"wordCount": "3"})",
        R"({"title": 5})",
        R"({"createdAt": "not a date"})",
        R"({"words": {"wordId": "w"}})",
    };
    for (const char *text : bad)
        EXPECT_THROW(CustomWordbook::fromJson(parseRecord(text)), JsonDecodeError) << text;
}

TEST(CustomWordbookRecord, CategoryColourMatchesExactly)
{
    // Colours are written as alpha, red, green, blue, with FF for opaque. The row with a trailing
    // space gets the same grey as 其它, which shows that the category is compared as it is, without
    // trimming.
    const struct {
        const char *category;
        QRgb colour;
    } cases[] = {
        { "日常用语", 0xFF3498DB },
        { "商务用语", 0xFF9B59B6 },
        { "学术用语", 0xFF34495E },
        { "旅游用语", 0xFF16A085 },
        { "日常用语 ", 0xFF95A5A6 },
        { "其它", 0xFF95A5A6 },
    };
    for (const auto &c : cases) {
        CustomWordbook book;
        book.category = QString::fromUtf8(c.category);
        EXPECT_EQ(book.categoryColor().rgba(), c.colour) << c.category;
    }
    // This category is checked apart from the table because its colour comes from the design
    // tokens and has no fixed number here.
    CustomWordbook shared;
    shared.category = QStringLiteral("用户分享");
    EXPECT_EQ(shared.categoryColor(), DesignTokens::primary());
}

TEST(WordbookRequestBodies, KeysInOrder)
{
    // The empty keyword must leave no "keyword" key in the body. The request holds a page size of
    // 50, while the expected body carries 20.
    WordbookWordsRequest words{ QStringLiteral("b"), 3, 50, QString() };
    WordbookWordsRequest searched{ QStringLiteral("b"), 1, 20, QStringLiteral("дом") };
    CreateCustomWordbookRequest create{ QStringLiteral("T"), std::nullopt, QStringLiteral("初级"),
        QStringLiteral("日常用语"), 1 };
    CreateCustomWordbookRequest described{ QStringLiteral("T"), QStringLiteral("d"), QStringLiteral("中级"),
        QStringLiteral("其它"), 0 };
    // Only the id is set, so the body shows which fields go out regardless: isPublic is sent with
    // its default 0, the other unset fields are left out. A caller that means to keep a book
    // public therefore has to set it.
    UpdateWordbookRequest visibility;
    visibility.wordbookId = QStringLiteral("b");
    UpdateWordbookRequest full{ QStringLiteral("b"), QStringLiteral("T"), QStringLiteral("d"), QStringLiteral("高级"),
        QStringLiteral("c"), 1 };
    // Bodies are compared as dumped text, so a reordered key fails just like a wrong value. The
    // word ids keep the order they were given in, "2" before "1".
    const struct {
        Json body;
        const char *expected;
    } cases[] = {
        { words.toJson(), R"({"wordbookId":"b","page":3,"pageSize":20})" },
        { searched.toJson(), R"({"wordbookId":"b","page":1,"pageSize":20,"keyword":"дом"})" },
        { create.toJson(), R"({"title":"T","difficulty":"初级","category":"日常用语","isPublic":1})" },
        { described.toJson(), R"({"title":"T","description":"d","difficulty":"中级","category":"其它","isPublic":0})" },
        { visibility.toJson(), R"({"wordbookId":"b","isPublic":0})" },
        { full.toJson(),
            R"({"wordbookId":"b","title":"T","description":"d","difficulty":"高级","category":"c","isPublic":1})" },
        { AddWordbookRequest{ QStringLiteral("b") }.toJson(), R"({"wordbookId":"b"})" },
        { RemoveWordsFromWordbookRequest{ QStringLiteral("b"), { QStringLiteral("2"), QStringLiteral("1") } }.toJson(),
            R"({"wordbookId":"b","wordIds":["2","1"]})" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.body.dump(), c.expected);
}

TEST(WordbookThemeColour, RulesInOrder)
{
    // Rule order matters where a text fits several rules: 高中俄语 contains 俄语 but gets the colour of
    // its more specific part, while 俄语 alone gets another. Case and outer spaces don't count, as "
    // Business  " and "OTHER" show. "IT" must match as a whole, since "itinerary" falls through to
    // the default, which the empty text gets too.
    const struct {
        const char *text;
        QRgb colour;
    } cases[] = {
        { "基础俄语", 0xFF5C6BC0 },
        { "高中俄语", 0xFFFF9800 },
        { "  Business  ", 0xFF9C27B0 },
        { "外贸俄语", 0xFF9C27B0 },
        { "大学俄语", 0xFF1565C0 },
        { "对外等级考试", 0xFFFFB300 },
        { "俄语预科", 0xFFBB66B4 },
        { "用户分享", 0xFF00897B },
        { "其它", 0xFF607D8B },
        { "OTHER", 0xFF607D8B },
        { "basicvudedin", 0xFF5C6BC0 },
        { "juniorhigh", 0xFFFF9800 },
        { "College", 0xFF1565C0 },
        { "test", 0xFFFFB300 },
        { "prep", 0xFF66BB6A },
        { "日常生活", 0xFF2196F3 },
        { "动物", 0xFF4CAF50 },
        { "植物", 0xFF009688 },
        { "IT", 0xFF0D47A1 },
        { "计算机", 0xFF0D47A1 },
        { "影视", 0xFFE91E63 },
        { "课堂用语", 0xFFFF5722 },
        { "形容词", 0xFF673AB7 },
        { "俄语语法", 0xFF3F51B5 },
        { "重点", 0xFFFFC107 },
        { "视听", 0xFFF44336 },
        { "走遍俄罗斯", 0xFF5C6BC0 },
        { "俄语", 0xFF3F51B5 },
        { "词汇", 0xFF00BCD4 },
        { "教程", 0xFFFF9800 },
        { "", 0xFF5C6BC0 },
        { "随便", 0xFF5C6BC0 },
        { "itinerary", 0xFF5C6BC0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(mapThemeColor(QString::fromUtf8(c.text)).rgba(), c.colour) << c.text;
}

class CustomWordbookServiceTest : public testsupport::AppHarness {
protected:
    // The data root, the server and the probe are put in place first, so the services start with
    // the replacements and not with the real ones.
    void SetUp() override
    {
        useFreshDataRoot();
        useFakeServer();
        useOfflineProbe();
        startServices();
    }
};

TEST_F(CustomWordbookServiceTest, ListsDropBadItemsAndBodiesGoOut)
{
    // The middle item is undecodable because its isPublic is a boolean. It must vanish without
    // failing the list, so the expected ids are "a" and "c", the latter taken from the "id" key.
    server->on("POST", QStringLiteral("/api/wordbooks/myCustomWordbooks"),
        testsupport::Response::json(R"({"code": 2000, "success": true, "data": [
            {"wordbookId": "a", "isPublic": 1}, {"wordbookId": "b", "isPublic": true}, {"id": "c"}]})"));
    server->on("POST", QStringLiteral("/api/wordbooks/update"),
        testsupport::Response::json(R"({"code": 2000, "message": "ok"})"));
    CustomWordbookService service;
    const auto listed = runTask(service.getMyCustomWordbooks());
    ASSERT_TRUE(listed.data && listed.data->data);
    QStringList ids;
    for (const CustomWordbook &b : *listed.data->data)
        ids << b.wordbookId;
    EXPECT_EQ(ids, (QStringList{ QStringLiteral("a"), QStringLiteral("c") }));

    UpdateWordbookRequest request;
    request.wordbookId = QStringLiteral("a");
    const auto updated = runTask(service.updateWordbook(request));
    ASSERT_TRUE(updated.data);
    EXPECT_EQ(updated.data->code, 2000);
    EXPECT_EQ(server->lastRequest().body, QByteArray(R"({"wordbookId":"a","isPublic":0})"));
}

TEST_F(CustomWordbookServiceTest, ErrorsAreLoggedAndThrownAgain)
{
    // An envelope code of the wrong type makes the decoder throw; the answer comes late enough for
    // the log's per-tag throttle to let the error line through.
    server->on("POST", QStringLiteral("/api/wordbooks/addWords"),
        testsupport::Response::json(R"({"code": "oops"})").withDelay(300));
    // The capture exists before the call, so it sees the line written at the start of the request
    // as well as the error line.
    LogCapture log(QStringLiteral("CustomWordbookService"));
    CustomWordbookService service;
    AddWordsToWordbookRequest request{ QStringLiteral("b"), { QStringLiteral("1"), QStringLiteral("2") } };
    EXPECT_ANY_THROW(runTask(service.addWordsToWordbook(request)));
    // The first line counts the word ids, two here. Only prefixes are compared, so whatever error
    // text follows can change freely.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("向词书添加单词: b, 单词数量: 2")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("添加单词失败: ")), 1);
}

} // namespace
