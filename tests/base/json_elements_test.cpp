// A large answer read one item of its largest array at a time: what a reader gets must read as the
// whole text would, and such an answer must never be held as one tree.
#include "base/http_fixture.h"

#include "base/json_elements.h"
#include "base/log_mask.h"
#include "base/model/learning_words_response.h"
#include "base/outside_json.h"
#include "support/resident_memory.h"
#include "support/thread_allocations.h"

#include <functional>

namespace {

/// The items forEachItem hands on for the array at `path` of a split, in their JSON text.
QStringList itemsOf(const JsonElements::Split &split)
{
    const JsonElements::Scope scope(split.rest, split.path, split.elements.get());
    const Json *node = &split.rest;
    for (const std::string &name : split.path)
        node = &node->at(name);
    QStringList out;
    jsonread::forEachItem(*node, [&out](const Json &item) { out << QString::fromStdString(item.dump()); });
    EXPECT_EQ(jsonread::itemCount(*node), out.size());
    return out;
}

/// `item` `count` times, joined by `between`.
std::string repeated(const std::string &item, int count, const std::string &between = ",")
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? between : std::string()) + item;
    return out;
}

TEST(JsonElementsTest, TheLargestMemberArrayIsReadItemByItemAsTheWholeTextReads)
{
    const std::string pad(300, 'x');
    const int n = int(JsonElements::minItems);
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> path;
    };
    const Case cases[] = {
        { "envelope list",
            R"({"code":2000,"data":[{"id":1,"t":")" + pad + R"("},{"id":2,"s":"a,]}\"b"}, 3 ,[4,[5]],"x",)"
                + repeated(R"({"id":9})", n) + "]}",
            { "data" } },
        { "nested page",
            R"({"data":{"total":2,"words":[ {"w":")" + pad + R"("} , )" + repeated(R"({"w":"два"})", n, " , ")
                + R"( ],"tags":["a"]}})",
            { "data", "words" } },
        { "largest of several", R"({"small":[1,2],"big":[)" + repeated('"' + pad + '"', n) + R"(],"after":true})",
            { "big" } },
        { "blanks around", "{ \"data\" :\r\n [\n\t" + repeated("{\"a\":\"" + pad + "\"}", n, "\n ,\t") + "\n ] }",
            { "data" } },
        { "escaped texts", R"({"data":[)" + repeated(R"("\u0434\"ом\\")", n) + "]}", { "data" } },
        // As one tree the items would cost more than the copy of the rest that splitting takes.
        { "a third of the text",
            R"({"text":")" + std::string(2 * (n * 10 + 10), 'x') + R"(","data":[)" + repeated(R"({"w":"a"})", n) + "]}",
            { "data" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = QByteArray::fromStdString(c.text);
        const std::optional<JsonElements::Split> split = JsonElements::splitLargestArray(body);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->path, c.path);
        // The whole text parsed, for what the reader must see.
        Json whole = parseOutsideJson(c.text);
        Json *array = &whole;
        for (const std::string &name : c.path)
            array = &array->at(name);
        QStringList expected;
        for (const Json &item : *array)
            expected << QString::fromStdString(item.dump());
        EXPECT_EQ(itemsOf(*split), expected);
        *array = Json::array();
        EXPECT_EQ(split->rest, whole) << "the rest holds the array empty";
    }
}

TEST(JsonElementsTest, TextThatWouldNotReadWholeOrGainsNothingIsNotSplit)
{
    const std::string pad(300, 'x');
    const std::string items = repeated(R"({"t":")" + pad + R"("})", int(JsonElements::minItems));
    const std::string cases[] = {
        R"({"data":[)" + items + R"(,{"t":]})",
        R"({"data":[)" + items + R"(,]})",
        R"({"data":[)" + items + R"( {"t":1}]})",
        R"({"data":[)" + items + R"(])",
        R"({"data":[)" + items + R"(]} trailing)",
        R"({"data":[)" + items + R"(,)" + std::string(300, '[') + std::string(300, ']') + R"(]})",
        "[" + items + "]",
        R"({"data":[)" + items + R"(],"data":[1]})",
        R"({"data":[1],"text":")" + std::string(items.size(), 'x') + R"("})",
        R"({"d\u0061ta":[)" + items + R"(]})",
        R"({"data":[)" + repeated(R"({"t":")" + pad + R"("})", int(JsonElements::minItems) - 1) + R"(]})",
        // The parser reads a NUL byte as the end of its text: an item followed by one reads alone,
        // and the whole text does not.
        R"({"data":[)" + items + std::string(3, '\0') + R"(,{"t":1}]})",
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.substr(0, 40) + "…" + text.substr(text.size() - 40));
        EXPECT_FALSE(JsonElements::splitLargestArray(QByteArray::fromStdString(text)));
    }
}

TEST(JsonElementsTest, APartOfTheAnswerKeptAsATreeHoldsTheItemsItsArrayStandsFor)
{
    const int n = int(JsonElements::minItems);
    const std::string text = R"({"code":200,"extra":{"kind":"alt","list":[)" + repeated(R"({"t":"房子","s":0.5})", n)
        + R"(],"after":[1]},"data":{"translatedText":"x"}})";
    const std::optional<JsonElements::Split> split = JsonElements::splitLargestArray(QByteArray::fromStdString(text));
    ASSERT_TRUE(split);
    ASSERT_EQ(split->path, (std::vector<std::string>{ "extra", "list" }));
    const Json whole = parseOutsideJson(text);
    {
        const JsonElements::Scope scope(split->rest, split->path, split->elements.get());
        EXPECT_EQ(jsonread::whole(split->rest.at("extra")), whole.at("extra"));
        EXPECT_EQ(jsonread::whole(split->rest.at("data")), whole.at("data"));
    }
    // Without the scope the emptied array is what there is.
    EXPECT_TRUE(jsonread::whole(split->rest.at("extra")).at("list").empty());

    // A list of texts read by its reader of lists.
    const std::string texts = R"({"data":{"score":1,"suggestions":[)" + repeated(R"("多读")", n) + "]}}";
    const std::optional<JsonElements::Split> textSplit
        = JsonElements::splitLargestArray(QByteArray::fromStdString(texts));
    ASSERT_TRUE(textSplit);
    const JsonElements::Scope scope(textSplit->rest, textSplit->path, textSplit->elements.get());
    const QStringList suggestions = jsonread::textList(textSplit->rest.at("data"), "suggestions");
    EXPECT_EQ(suggestions.size(), n);
    EXPECT_EQ(suggestions.last(), QStringLiteral("多读"));
}

TEST(JsonElementsTest, ThePlacesOfTheItemsAreMadeOnceAtTheirNumber)
{
    // They live as long as the records of the answer are read: 8 bytes an item, never a list grown
    // by doubling (the largest block splitting takes; the body is the caller's).
    const int n = 4000;
    const QByteArray body
        = QByteArray::fromStdString(R"({"code":200,"data":[)" + repeated(R"({"w":"слово"})", n) + "]}");
    testsupport::ThreadAllocations allocations;
    const std::optional<JsonElements::Split> split = JsonElements::splitLargestArray(body);
    allocations.stop();
    ASSERT_TRUE(split);
    ASSERT_EQ(split->elements->size(), n);
    EXPECT_EQ(split->elements->itemBytes(n - 1), std::string(R"({"w":"слово"})").size());
    EXPECT_LE(allocations.largestBytes(), 8 * n);
}

TEST(JsonElementsTest, TheLogLinesOfAnAnswerReadItemByItemReadAsTheWholeTextsDo)
{
    const int n = int(JsonElements::minItems);
    // Secrets inside the items are masked there as in the whole; a list of texts, and an answer
    // whose lines are cut inside the list or hold all of it.
    const std::string word = R"({"wordId":"w1","word":"слово","email":"learner@example.com","tags":["a","b"]})";
    const std::string texts[] = {
        R"({"code":2000,"data":{"totalCount":5,"words":[)" + repeated(word, 4 * n) + "]}}",
        R"({"code":2000,"data":{"hint":"x","words":[)" + repeated(R"("多读")", n) + R"(],"after":{"k":1}}})",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const std::optional<JsonElements::Split> split
            = JsonElements::splitLargestArray(QByteArray::fromStdString(text));
        ASSERT_TRUE(split);
        const Json whole = parseOutsideJson(text);
        const auto lines = [](const Json &value) {
            return QStringList{ boundedDump(value), maskedDump(value), maskedHead(value, 200), maskedHead(value, 20000),
                learningLogExcerpt(value), learningLogExcerpt(value.at("data"), 5000) };
        };
        const QStringList expected = lines(whole);
        const JsonElements::Scope scope(split->rest, split->path, split->elements.get());
        const QStringList read = lines(split->rest);
        ASSERT_EQ(read.size(), expected.size());
        for (qsizetype i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i].toStdString(), expected[i].toStdString()) << "line " << i;
    }
}

struct PageItem {
    QString id;
    static PageItem fromJson(const Json &j) { return { jsonread::text(jsonread::object(j, "item"), "id") }; }
    Json toJson() const { return { { "id", toStdString(id) } }; }
    bool operator==(const PageItem &) const = default;
};

QList<PageItem> readPage(Json *body)
{
    if (!body || !body->is_object())
        return {};
    return jsonread::records<PageItem>(jsonread::object(body->at("data"), "data"), "items");
}

TEST_F(HttpTest, AnAnswerReadItemByItemIsNeverHeldAsOneTreeAndReadsAsWhole)
{
    // Records of the usual shape: as one tree they hold five times their text and more.
    const std::string record = R"({"id":"w123456","word":"слово","translation":"词","difficulty":"easy"},)";
    std::string text = R"({"code":2000,"data":{"total":1,"items":[)";
    const std::size_t size = 16 * 1024 * 1024;
    text.reserve(size + record.size() + 8);
    qsizetype records = 0;
    while (text.size() < size) {
        text += record;
        ++records;
    }
    text.back() = ']';
    text += "}}";
    server->on("POST", "/api/page", Response::json(QByteArray::fromStdString(text)));
    text = {};

    const auto call = [&](bool elementwise) {
        PostArgs<QList<PageItem>> args;
        args.decoder = &readPage;
        args.elementwise = elementwise;
        args.retryCount = HttpUtils::maxRetries;
        return runTask(http().post<QList<PageItem>>(QStringLiteral("/api/page"), Json::object(), args));
    };
    if (!testsupport::resetPeakResident() || testsupport::peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    const long base = testsupport::peakResidentKb();
    HttpResponse<QList<PageItem>> read = call(true);
    const long grown = testsupport::peakResidentKb() - base;
    ASSERT_TRUE(read.data);
    EXPECT_EQ(read.data->size(), records);
    // The body, the fake server's copy of it on its way out, and the records read.
    EXPECT_LT(grown, long(4 * size / 1024)) << grown / 1024 << " MB for a body of " << size / (1024 * 1024) << " MB";

    const HttpResponse<QList<PageItem>> whole = call(false);
    ASSERT_TRUE(whole.data);
    EXPECT_EQ(*read.data, *whole.data);
}

TEST_F(HttpTest, AnAnswerReadItemByItemIsLoggedAsTheWholeAnswerIs)
{
    // A head its text and its tree write differently: escapes, blanks, numbers and secrets, in the
    // items too.
    std::string text = "{\"code\": 2000, \"note\": \"\\u0434\\u043e\\u043c\\/\", \"email\": \"learner@example.com\", "
                       "\"data\": {\"total\": 1.50, \"items\": [";
    for (int i = 0; text.size() < std::size_t(2 * HttpUtils::parseOnWorkerBytes); ++i)
        text += std::string(i ? ", " : "") + R"({"id": "w)" + std::to_string(i) + R"(", "email": "a@b.cn", "s": 1.50})";
    text += "]}}";
    server->on("POST", "/api/page", Response::json(QByteArray::fromStdString(text)));
    const auto loggedBody = [&](bool elementwise) {
        LogCapture log(QStringLiteral("addResponseModifier"));
        PostArgs<QList<PageItem>> args;
        args.decoder = &readPage;
        args.elementwise = elementwise;
        const HttpResponse<QList<PageItem>> read
            = runTask(http().post<QList<PageItem>>(QStringLiteral("/api/page"), Json::object(), args));
        EXPECT_TRUE(read.data && read.data->size() > 1000);
        const LogCapture::Line *line = log.firstTagged(QStringLiteral("addResponseModifier"));
        return line ? line->message.section(QStringLiteral("响应json数据: \n"), 1) : QString();
    };
    const QString whole = loggedBody(false);
    EXPECT_TRUE(whole.startsWith(QStringLiteral(u"{\"code\":2000,\"note\":\"дом/\""))) << whole.left(200).toStdString();
    EXPECT_FALSE(whole.contains(QStringLiteral("a@b.cn")));
    EXPECT_EQ(loggedBody(true).toStdString(), whole.toStdString());
}

} // namespace
