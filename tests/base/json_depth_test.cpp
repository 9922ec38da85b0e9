// Outside JSON is bounded before anything walks it: deep nesting is refused, walks stop.
#include "base/json.h"
#include "base/log_mask.h"
#include "base/outside_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Openers first, then as many closers, with nothing between: nested(3) gives [[[]]]. With the
// default brackets the text is valid JSON, so a refusal at a great depth can come from the depth
// alone.
std::string nested(int depth, char open = '[', char close = ']')
{
    // The casts choose the count-and-character constructor with an unsigned count, so depth must
    // not be negative. A depth of 0 gives an empty text.
    return std::string(std::size_t(depth), open) + std::string(std::size_t(depth), close);
}

/// A value nested `depth` arrays deep, built without recursion.
Json deepValue(int depth)
{
    // The root is the first level, so the loop adds depth - 1 more: deepValue(3) gives [[[]]], and
    // a depth of 1 or less still gives one empty array.
    Json root = Json::array();
    Json *cur = &root;
    for (int i = 1; i < depth; ++i) {
        cur->push_back(Json::array());
        // Each array gets a single item, so no later push_back moves the item this pointer refers
        // to. Going down by pointer keeps the build a plain loop even for a million levels.
        cur = &(*cur)[0];
    }
    return root;
}

} // namespace

// Runs the depth scan alone and then the parser on the same texts, so the two must agree on what
// is too deep.
TEST(JsonDepth, ScanCountsOnlyStructureOutsideStrings)
{
    struct Case {
        const char *what;
        std::string text;
        bool tooDeep;
    };
    // The limit is 256 levels. 200 arrays and 57 objects make 257, one too many, while two runs of
    // 200 side by side reach 200 only. In the escaped backslash case the text closes before the
    // arrays begin, so the outer bracket and the 256 inside it make 257.
    const Case cases[] = {
        { "at the limit", nested(maxJsonDepth), false },
        { "one past the limit", nested(maxJsonDepth + 1), true },
        { "objects and arrays together", std::string(200, '[') + std::string(57, '{'), true },
        { "siblings do not add up", nested(200) + "," + nested(200), false },
        { "brackets inside a string", "[\"" + std::string(1000, '[') + "\"]", false },
        { "escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]", false },
        { "escaped backslash ends before the quote", "[\"\\\\\"," + nested(maxJsonDepth) + "]", true },
        { "the body that crashed the app", "{\"code\":2000,\"data\":" + nested(30000) + "}", true },
        { "stray closers", std::string(1000, ']') + nested(10), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exceedsJsonDepth(c.text), c.tooDeep);
        const Json parsed = parseOutsideJson(c.text);
        // Only the deep cases promise a refusal here. Some shallow ones, such as the siblings
        // without an outer array, are not valid JSON and are there for the scan alone.
        if (c.tooDeep)
            EXPECT_TRUE(parsed.is_discarded());
    }
    // The member holding null still counts, so the object has size 1 and is not taken for an empty
    // one.
    EXPECT_EQ(parseOutsideJson(R"({"code":2000,"data":[1,{"a":null}]})")["data"][1].size(), 1u);
    // A text cut short comes back as a discarded value and not as an exception, so callers have to
    // test is_discarded() before reading members.
    EXPECT_TRUE(parseOutsideJson("{\"code\": 20").is_discarded());
}

TEST(JsonDepth, MaskingNeverRecursesPastTheLimit)
{
    // Deep text is masked by the text rules instead of being parsed.
    const std::string body = "{\"code\":2000,\"password\":\"hunter2\",\"data\":" + nested(30000) + "}";
    // The secret stands before the deep part, so this shows that giving up on parsing does not
    // mean giving up on masking.
    const QString masked = maskSecrets(QString::fromStdString(body));
    EXPECT_FALSE(masked.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(masked.startsWith(QStringLiteral("{\"code\":2000")));

    // A value already built that deep (not from our parser) is cut where the walk stops.
    const Json deep = deepValue(30000);
    const QString dumped = maskedDump(deep);
    EXPECT_TRUE(dumped.contains(QStringLiteral("<nested too deep>")));
    // The marker holds no square bracket itself, so the count is exactly the number of levels
    // written: 256 of the 30000, then the marker.
    EXPECT_EQ(dumped.count(QLatin1Char('[')), maxJsonDepth);
}

TEST(JsonDepth, HugeValuesAreDumpedAsABoundedPrefixWithTheirSize)
{
    Json big = Json::object();
    big["code"] = 2000;
    big["data"] = std::string(300000, 'x');
    const QString dumped = maskedDump(big);
    // The extra 40 characters are room for the mark of the cut, which comes on top of the head.
    EXPECT_LE(dumped.size(), maxDumpChars + 40);
    EXPECT_TRUE(dumped.startsWith(QStringLiteral("{\"code\":2000,\"data\":\"xxx")));
    // The size in the mark is that of the whole dump, not of the head: 21 characters up to the
    // opening quote of the text, 300000 letters, then a quote and a brace make 300023.
    EXPECT_TRUE(dumped.endsWith(QStringLiteral("(共 300023 字符)"))) << dumped.right(40).toStdString();
}

TEST(LogMask, VerificationCodesInAnswersAreMaskedButNotTheResultCode)
{
    struct Case {
        const char *body;
        const char *mustContain;
        const char *mustNotContain;
    };
    // A plain code at the top is the result and stays, while one inside data, or in an item of a
    // list there, becomes "***". The names verifyCode and smsCode are masked at the top as well. A
    // bare number is replaced by the quoted text "***", which keeps the answer valid JSON. The
    // answer with nothing to hide must come out without a mask.
    const Case cases[] = {
        { R"({"code":2000,"data":{"code":"483920"}})", R"({"code":2000,"data":{"code":"***"}})", "483920" },
        { R"({"code":2000,"data":{"verifyCode":"483920","email":"a@b.c"}})", R"("verifyCode":"***","email":"***")",
            "a@b.c" },
        { R"({"code":2000,"smsCode":483920})", R"({"code":2000,"smsCode":"***"})", "483920" },
        { R"({"code":2000,"data":[{"code":483920}]})", R"("data":[{"code":"***"}])", "483920" },
        { R"({"code":4001,"message":"bad"})", R"({"code":4001,"message":"bad")", "***" },
        // Cut answers (not JSON) still lose a named code.
        { R"({"code":2000,"data":{"verifyCode":"4839201234567890123)", R"("verifyCode":"***)", "4839" },
        { "email=a%40b.c&verifyCode=483920", "email=***&verifyCode=***", "483920" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const QString masked = maskSecrets(QString::fromUtf8(c.body));
        EXPECT_TRUE(masked.contains(QString::fromUtf8(c.mustContain))) << masked.toStdString();
        // Looking for the secret itself catches a second copy left elsewhere in the line, which
        // the check for the masked form would miss.
        EXPECT_FALSE(masked.contains(QString::fromUtf8(c.mustNotContain))) << masked.toStdString();
    }
    // The overload for built values has to follow the same rules as the one for text. The
    // one-character smsCode shows that a short value is masked too.
    const Json envelope = Json::parse(R"({"code":2000,"data":{"code":"483920","smsCode":"1"}})");
    const Json masked = maskSecrets(envelope);
    EXPECT_EQ(masked["code"], 2000);
    EXPECT_EQ(masked["data"]["code"], "***");
    EXPECT_EQ(masked["data"]["smsCode"], "***");
}

namespace {

/// A value nested `depth` objects deep ({"a":{"a":…}}), built without recursion.
Json deepObject(int depth)
{
    // As with the arrays, the root is level one: deepObject(3) gives {"a":{"a":{}}}.
    Json root = Json::object();
    Json *cur = &root;
    for (int i = 1; i < depth; ++i) {
        (*cur)["a"] = Json::object();
        // Each object has one member only, so the storage this pointer refers to is not moved by a
        // later insertion.
        cur = &(*cur)["a"];
    }
    return root;
}

} // namespace

// Covers values already in memory, which have not passed the bounded parser, so each function that
// walks them has to hold the limit by itself.
TEST(JsonDepth, WalksOfBuiltValuesMeasureWithoutRecursing)
{
    struct Case {
        const char *what;
        Json value;
        bool tooDeep;
    };
    // The outer array is a level too: 1 + 255 gives 256, just within the limit, in both branches.
    // Adding the branches together would wrongly refuse it.
    Json siblings = Json::array({ deepValue(maxJsonDepth - 1), deepObject(maxJsonDepth - 1) });
    Json afterDeep = Json::object();
    // One level for the outer object and 256 below it make 257. The shallow key that follows must
    // not hide the depth found before it.
    afterDeep["deep"] = deepObject(maxJsonDepth);
    afterDeep["after"] = 1;
    // The value of a million levels is built in place in its case. Copying a Json goes down it by
    // recursion, so a copy made here could exhaust the stack.
    const Case cases[] = {
        { "a scalar", Json(5), false },
        { "arrays at the limit", deepValue(maxJsonDepth), false },
        { "arrays past the limit", deepValue(maxJsonDepth + 1), true },
        { "objects past the limit", deepObject(maxJsonDepth + 1), true },
        { "deep siblings do not add up", siblings, false },
        { "a member past the limit, another key after it", afterDeep, true },
        { "a million levels", deepValue(1000000), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nestedDeeperThan(c.value), c.tooDeep);
        // Every walk that writes a value out refuses what it cannot bound.
        const QString text = jsonread::textForm(c.value);
        const QString dumped = boundedDump(c.value);
        if (c.tooDeep) {
            // Here the marker replaces the whole text, unlike maskedDump, which writes the levels
            // down to the limit first.
            EXPECT_EQ(text, QStringLiteral("<nested too deep>"));
            EXPECT_EQ(dumped, QStringLiteral("<nested too deep>"));
        } else {
            // The library's dump() recurses, so it is called only in this branch, where the depth
            // is known to be bounded.
            EXPECT_EQ(text, toQString(c.value.dump()));
            // The short form is compared by its first maxDumpChars characters, as a longer value
            // would be cut there and get a mark after them.
            EXPECT_TRUE(dumped.startsWith(text.left(maxDumpChars)));
        }
    }
}

// Checks the overload that reports a reason: depth has its own message, while a syntax error
// carries the library's.
TEST(JsonDepth, TheBoundedParserSaysWhyItRefused)
{
    std::string why;
    EXPECT_TRUE(parseOutsideJson(nested(20000), why).is_discarded());
    EXPECT_EQ(why, "nested deeper than 256 levels");
    // The reason is emptied between calls, so that a text left by the previous one cannot satisfy
    // the next check.
    why.clear();
    EXPECT_TRUE(parseOutsideJson(std::string(R"({"a": )"), why).is_discarded());
    EXPECT_NE(why.find("parse error"), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(parseOutsideJson(std::string(R"({"a":[1]})"), why)["a"][0], 1);
    // A successful read leaves the reason empty.
    EXPECT_TRUE(why.empty());
    EXPECT_EQ(parseOutsideBody(QByteArray(R"([true])"))[0], true);
}

TEST(LogCut, BodiesAndValuesReachTheLogAsABoundedHeadWithTheirSize)
{
    // A value far larger than a log line: its head, and the mark of the cut.
    Json big = Json::object();
    big["data"] = std::string(3 * 1024 * 1024, 'x');
    const std::string full = big.dump();
    const QString dumped = boundedDump(big);
    EXPECT_TRUE(dumped.startsWith(QStringLiteral("{\"data\":\"xxx")));
    // The dump is plain ASCII, so cutting the std::string by bytes gives the same place as cutting
    // by characters. The mark here is a constant and names no size.
    EXPECT_EQ(dumped, QString::fromStdString(full.substr(0, std::size_t(maxDumpChars))) + boundedDumpCut);
    // A short value comes out whole and without a mark, with its non-ASCII letters unescaped.
    EXPECT_EQ(boundedDump(Json::parse(R"({"a":[1,2.5,"й"]})")), QStringLiteral(u"{\"a\":[1,2.5,\"й\"]}"));

    struct Case {
        const char *what;
        QByteArray body;
        QString expected;
    };
    const QByteArray longAscii(maxDumpChars + 10, 'a');
    // Each of these letters takes two bytes, so the body is 2 * (maxDumpChars + 1) bytes long and
    // only one letter over the bound.
    const QByteArray longCyrillic = QString(maxDumpChars + 1, QChar(u'д')).toUtf8();
    // The bound counts characters but the mark reports bytes. The head of the two-byte body
    // therefore holds maxDumpChars letters, not half as many, and a body exactly at the bound gets
    // no mark.
    const Case cases[] = {
        { "short", "{\"ok\":true}", QStringLiteral("{\"ok\":true}") },
        { "at the bound", QByteArray(maxDumpChars, 'b'), QString(maxDumpChars, QLatin1Char('b')) },
        { "long", longAscii,
            QString(maxDumpChars, QLatin1Char('a')) + QStringLiteral("…(共 %1 字节)").arg(longAscii.size()) },
        { "long in two-byte letters", longCyrillic,
            QString(maxDumpChars, QChar(u'д')) + QStringLiteral("…(共 %1 字节)").arg(longCyrillic.size()) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutForLog(c.body), c.expected) << c.what;
    // The overload for QString reports characters in its mark, where the one for QByteArray
    // reports bytes.
    EXPECT_EQ(cutForLog(QString(maxDumpChars + 5, QLatin1Char('z'))),
        QString(maxDumpChars, QLatin1Char('z')) + QStringLiteral("…(共 %1 字符)").arg(maxDumpChars + 5));
}

TEST(LogCut, AValueIsWrittenOnlyAsFarAsItsHead)
{
    // What lies past the head is never walked: a part nested too deep there leaves the head as it
    // is, where a walk of the whole value would refuse it all.
    Json pastTheHead = Json::array();
    // Four times the bound and more, so the head ends well inside this text and the deep item
    // after it lies out of reach.
    pastTheHead.push_back(std::string(std::size_t(maxDumpChars) * 4 + 100, 'h'));
    pastTheHead.push_back(deepValue(maxJsonDepth + 1));
    // The same kind of deep item after a one-letter text falls within the head, and there the
    // whole dump is refused.
    Json inTheHead = Json::array({ "h", deepValue(maxJsonDepth + 1) });
    // Many records: the head is the start of the whole text, to the character.
    Json records = Json::array();
    // In both inner pairs the first part is a text, so the library reads the braces as an object,
    // {"id":0,"word":"слово"}, and not as a list of lists.
    for (int i = 0; i < 40000; ++i)
        records.push_back({ { "id", i }, { "word", "слово" } });
    const std::string recordsText = records.dump();
    // Converted before it is cut: the records hold two-byte letters, so a cut by bytes would come
    // out shorter and might split a letter.
    const QString recordsHead = QString::fromStdString(recordsText).left(maxDumpChars);
    // The cases refer to the values above instead of copying them. For the first, the bracket and
    // quote take 2 characters of the head, which leaves maxDumpChars - 2 letters.
    const struct Case {
        const char *what;
        const Json &value;
        QString expected;
    } cases[] = {
        { "too deep past the head", pastTheHead,
            QStringLiteral("[\"") + QString(maxDumpChars - 2, QLatin1Char('h')) + boundedDumpCut },
        { "too deep in the head", inTheHead, QStringLiteral("<nested too deep>") },
        { "many records", records, recordsHead + boundedDumpCut },
    };
    for (const Case &c : cases)
        EXPECT_EQ(boundedDump(c.value), c.expected) << c.what;
}

TEST(LogCut, TextLengthCountsAsQStringWould)
{
    // Lengths are in UTF-16 units: the emoji counts as 2, so that sample is 8 long although it has
    // 10 bytes. Broken and cut sequences are included since a body need not be valid UTF-8. The
    // last literal is split because a hex escape would otherwise take the b of "bom" as one more
    // digit.
    const QByteArray samples[] = {
        "",
        "ascii",
        QStringLiteral(u"дом").toUtf8(),
        QStringLiteral(u"汉字").toUtf8(),
        QString::fromUtf8("\xF0\x9F\x98\x80 smile").toUtf8(),
        "\xFF\xFE broken",
        "\xE6\xB1 cut",
        "\xEF\xBB\xBF"
        "bom",
    };
    // The expected length comes from Qt itself, so the count has to follow its treatment of bad
    // bytes. The bytes are printed as hex since some samples are not printable.
    for (const QByteArray &s : samples)
        EXPECT_EQ(textLength(s), QString::fromUtf8(s).size()) << s.toHex().toStdString();
}

TEST(OutsideJson, ReadsWhatTheLibraryParserReadsAndRefusesWhatItRefuses)
{
    // A repeated key keeps its first place and takes the last value, in small and large objects.
    std::string manyKeys = "{";
    // 300 entries over 200 names: k0 to k99 come twice, so k5 stays in sixth place but ends with
    // 205 instead of 5.
    for (int i = 0; i < 300; ++i)
        manyKeys += "\"k" + std::to_string(i % 200) + "\":" + std::to_string(i) + ",";
    // The extra member uses up the comma the loop leaves at the end.
    manyKeys += "\"tail\":[]}";
    // The numbers include the largest unsigned and the smallest signed 64-bit values, which would
    // lose digits if read as floating point.
    const std::string texts[] = {
        R"({"code":2000,"data":{"a":[1,-2,3.5,-0.0,1e5,18446744073709551615,-9223372036854775808],"b":null}})",
        R"({"b":1,"a":2,"b":3})",
        manyKeys,
        R"(["\u0434\u043e\u043c","\ud83d\ude00","tab\tnew\nline",true,false,{},[],[{}],""])",
        R"(  "just a text"  )",
        "12",
        R"({"nested":{"x":{"y":{"z":[[["deep"]]]}}},"after":"yes"})",
        // Brackets, commas and escaped quotes inside texts are no structure.
        R"({"a":"[,{,]}\"","b":[",",[1,2] , { "c" : "," , "d":[ ] }],"e":{ }})",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const Json expected = Json::parse(text);
        const Json read = parseOutsideJson(text);
        ASSERT_FALSE(read.is_discarded());
        EXPECT_EQ(read, expected);
        // Equality of ordered objects ignores nothing: the order and the kinds of numbers too.
        EXPECT_EQ(read.dump(), expected.dump());
    }

    const std::string broken[] = { "", "{", R"({"a":1,})", R"({"a" 1})", "[1,2", "nul", R"("\x")", "1 2",
        R"({"a":1}garbage)", "1e999" };
    for (const std::string &text : broken) {
        SCOPED_TRACE(text);
        std::string libraryWhy;
        try {
            const Json read = Json::parse(text);
            // Guards the list itself: if the library accepted a text, there would be no message to
            // compare with.
            ADD_FAILURE() << "the library read it: " << read.dump();
        } catch (const std::exception &e) {
            // The base class is caught because the library reports 1e999 as a number out of range
            // and not as a syntax error.
            libraryWhy = e.what();
        }
        std::string why;
        EXPECT_TRUE(parseOutsideJson(text, why).is_discarded());
        // The expected message is taken from the library at run time, so the wording and the
        // position have to match whatever it says.
        EXPECT_EQ(why, libraryWhy);
        EXPECT_TRUE(parseOutsideJson(text).is_discarded());
    }
}

namespace {

/// Whether every object and array of `value` holds exactly the room for its items.
bool sizedExactly(const Json &value)
{
    // Recursion is fine here, as the texts given to it are only a few levels deep.
    if (value.is_array()) {
        // Taken by reference, since a copy would have a capacity of its own and say nothing about
        // the parsed value.
        const auto &items = value.get_ref<const Json::array_t &>();
        if (items.capacity() != items.size())
            return false;
        for (const Json &item : items)
            if (!sizedExactly(item))
                return false;
    } else if (value.is_object()) {
        // The ordered object is built on a vector of pairs, and the cast to that container gives
        // access to its capacity.
        const auto &members = static_cast<const Json::object_t::Container &>(value.get_ref<const Json::object_t &>());
        if (members.capacity() != members.size())
            return false;
        for (const auto &member : members)
            if (!sizedExactly(member.second))
                return false;
    }
    // Scalars count as exact, texts among them: the capacity of a string is not measured here.
    return true;
}

} // namespace

TEST(OutsideJson, ContainersTakeTheRoomOfTheirItemsOnly)
{
    std::string many = "[";
    for (int i = 0; i < 5000; ++i)
        many += "{\"id\":" + std::to_string(i) + ",\"tags\":[\"a,b\",\"]\"],\"n\":{}},";
    // Overwrites the last comma, which closes the array without leaving an empty item.
    many.back() = ']';
    // Commas and brackets inside texts would inflate a careless count of items. With repeated keys
    // the room must match the members kept: the last text writes three at the top and keeps two, k
    // and j.
    const std::string texts[] = { many, R"({"a":[1,2,3],"b":{"c":[[],[1]],"d":"{[,"}})",
        R"({"k":1,"k":[1,2],"j":{"x":1,"x":2}})" };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const Json read = parseOutsideJson(text);
        ASSERT_FALSE(read.is_discarded());
        EXPECT_EQ(read.dump(), Json::parse(text).dump());
        EXPECT_TRUE(sizedExactly(read));
    }
}

TEST(OutsideJson, AnswersOfMoreValuesThanTheBoundAreRefusedBeforeTheyAreBuilt)
{
    // The outermost array is a value too: N - 1 items make N values.
    const auto items = [](std::size_t count, const char *item) {
        std::string text = "[";
        // The exact length: each item with its comma, and two brackets. It avoids regrowing a very
        // large text.
        text.reserve(count * (std::strlen(item) + 1) + 2);
        for (std::size_t i = 0; i < count; ++i) {
            text += item;
            text += ',';
        }
        // Drops the comma after the last item. With a count of 0 there is none, and removing a
        // character would take the opening bracket.
        if (count > 0)
            text.pop_back();
        return text + "]";
    };
    std::string why;
    // One item less than the bound plus the array itself is exactly the bound, which must still be
    // read.
    const Json atTheBound = parseOutsideJson(items(maxJsonValues - 1, "1"), why);
    ASSERT_TRUE(atTheBound.is_array()) << why;
    EXPECT_EQ(atTheBound.size(), maxJsonValues - 1);

    // All of these are just past the bound: the first has maxJsonValues items and their array, one
    // value too many. Empty arrays and nulls count as much as numbers do.
    const std::string over[] = { items(maxJsonValues, "1"), "{\"data\":" + items(maxJsonValues, "[]") + "}",
        "{\"a\":\"" + std::string(100, ',') + "\",\"b\":" + items(maxJsonValues, "null") + "}" };
    for (const std::string &text : over) {
        why.clear();
        EXPECT_TRUE(parseOutsideJson(text, why).is_discarded());
        // The reason tells this refusal from a syntax error, as the texts are valid JSON.
        EXPECT_EQ(why, "more than " + std::to_string(maxJsonValues) + " values");
        EXPECT_TRUE(parseOutsideJson(text).is_discarded());
    }
}

TEST(OutsideJson, LongTextsReadAsTheLibraryReadsThemAndAreHeldAtTheirSize)
{
    const auto text = [](std::size_t repeats, const std::string &piece) {
        std::string out;
        for (std::size_t i = 0; i < repeats; ++i)
            out += piece;
        return out;
    };
    const std::string latin = text(5000, "x");
    const std::string cyrillic = text(3000, "дом");
    // The literal is in two parts so that the letter a is not read as a digit of the hex escape.
    const std::string emoji = text(2000, "\xF0\x9F\x98\x80" "a"); // four-byte sequences
    // The first and last characters of the UTF-8 lengths and the edges of the surrogate gap:
    // U+007F, U+0080, U+07FF, U+0800, U+D7FF, U+E000 and U+10FFFF.
    const std::string edges = text(600, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF");
    const std::string readable[] = {
        "{\"code\":2000,\"data\":{\"contentJson\":\"" + latin + "\",\"after\":[1,\"x\"]}}",
        "[\"" + cyrillic + "\",\"short\",\"" + emoji + "\",\"" + edges + "\"]",
        // Long keys, a repeated long key (first place, last value), a long text with an escape.
        "{\"" + latin + "\":1,\"b\":\"" + latin + "\\n\",\"" + latin + "\":\"" + cyrillic + "\"}",
        "\"" + latin + "\"",
        "\xEF\xBB\xBF[\"" + latin + "\"]",
    };
    for (const std::string &json : readable) {
        SCOPED_TRACE(json.substr(0, 40));
        const Json read = parseOutsideJson(json);
        ASSERT_FALSE(read.is_discarded());
        EXPECT_EQ(read.dump(), Json::parse(json).dump());
    }
    // A long text is copied once at its size, not grown to it.
    const Json read = parseOutsideJson(readable[0]);
    // A reference again, so that the capacity checked below is that of the parsed text.
    const std::string &content = read["data"]["contentJson"].get_ref<const std::string &>();
    EXPECT_EQ(content, latin);
    // The text has to be long for this: one short enough to sit inside the std::string object
    // reports a capacity above its size.
    EXPECT_EQ(content.capacity(), content.size());

    // Refused where the library refuses, with its message (the place of the fault included).
    const std::string broken[] = {
        "[\"" + latin + "\x01" + latin + "\"]",
        "[\"" + latin + "\xC0\x80\"]",
        "[\"" + latin + "\xED\xA0\x80\"]",
        "[\"" + latin + "\xF4\x90\x80\x80\"]",
        "[\"" + latin + "\xE2\x82\"]",
        "{\"a\":\"" + latin + "\",}",
        "[\"" + latin + "\",\"" + latin + "\"",
        "[\"" + latin,
    };
    for (const std::string &json : broken) {
        // The texts begin alike, so a case is named by its last 40 bytes.
        SCOPED_TRACE(json.substr(json.size() > 40 ? json.size() - 40 : 0));
        std::string libraryWhy;
        try {
            const Json parsed = Json::parse(json);
            ADD_FAILURE() << "the library read it";
        } catch (const std::exception &e) {
            libraryWhy = e.what();
        }
        std::string why;
        EXPECT_TRUE(parseOutsideJson(json, why).is_discarded());
        // The message gives the position, so bytes passed over in bulk must still be counted: in
        // the first text the bad one is at 2 + 5000 + 1 = 5003.
        EXPECT_EQ(why, libraryWhy);
    }
}

TEST(OutsideJson, LongTextsWithEscapesReadAsTheLibraryReadsThemAndAreHeldAtTheirSize)
{
    const auto text = [](std::size_t repeats, const std::string &piece) {
        std::string out;
        for (std::size_t i = 0; i < repeats; ++i)
            out += piece;
        return out;
    };
    // JSON within JSON, as a dictionary entry's content comes.
    const std::string inner = text(400, R"({\"etymology\":\"дом\\n\"},)");
    const std::string escapes = text(300, R"(\"\\\/\b\f\n\r\t\u0041\u00e9\u4e2d\ud83d\ude00\u0000x)");
    const std::string readable[] = {
        "{\"code\":2000,\"data\":{\"contentJson\":\"" + inner + "\",\"after\":[1,\"x\"]}}",
        "[\"" + escapes + "\",\"short\\n\"]",
        "{\"" + escapes + "\":\"" + inner + "\",\"" + escapes + "\":2}",
        "\"" + text(2000, "\\u0434") + "\"",
    };
    for (const std::string &json : readable) {
        SCOPED_TRACE(json.substr(0, 40));
        const Json read = parseOutsideJson(json);
        ASSERT_FALSE(read.is_discarded());
        EXPECT_EQ(read, Json::parse(json));
    }
    // Decoded once at its size; the library's lexer grows its copy by doubling.
    const Json read = parseOutsideJson(readable[0]);
    const std::string &content = read["data"]["contentJson"].get_ref<const std::string &>();
    // In a raw literal \n is a backslash and a letter. One layer of escapes is undone, and the
    // inner JSON keeps its own.
    const std::string first = R"({"etymology":"дом\n"},)";
    EXPECT_EQ(content.substr(0, first.size()), first);
    // The size has to be that of the decoded text, which is shorter than its source by one byte
    // for each escape here.
    EXPECT_EQ(content.capacity(), content.size());

    // Refused where the library refuses, with its message.
    const std::string broken[] = {
        "[\"" + escapes + "\\x\"]",
        "[\"" + escapes + "\\ud83d\"]",
        "[\"" + escapes + "\\ud83dx\"]",
        "[\"" + escapes + "\\ud83d\\u0041\"]",
        "[\"" + escapes + "\\ude00\"]",
        "[\"" + escapes + "\\u12\"]",
        "[\"" + escapes + "\\u12g4\"]",
        "[\"" + escapes + "\x01\"]",
        "[\"" + escapes + "\xC0\x80\"]",
        "[\"" + escapes + "\\\"]",
    };
    // The broken escapes are an unknown letter, halves of a surrogate pair alone or wrongly
    // followed, too few hex digits and one that is not hex. In the last text the escaped quote
    // leaves the string open to the end.
    for (const std::string &json : broken) {
        SCOPED_TRACE(json.substr(json.size() > 40 ? json.size() - 40 : 0));
        std::string libraryWhy;
        try {
            const Json parsed = Json::parse(json);
            ADD_FAILURE() << "the library read it";
        } catch (const std::exception &e) {
            libraryWhy = e.what();
        }
        std::string why;
        EXPECT_TRUE(parseOutsideJson(json, why).is_discarded());
        // The fault follows 300 pieces of valid escapes, so the position in the message must count
        // source characters and not decoded bytes.
        EXPECT_EQ(why, libraryWhy);
    }
}
