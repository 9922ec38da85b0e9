// The shared reading and writing rules of the wire records.
#include "base/json.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <malloc.h>

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

// A text with no zone is local time, and a bare date is local midnight. A Z or an offset makes the
// result UTC, with the offset taken away: 08:09:10+08:00 becomes 00:09:10, and 08:09:10-03:30
// becomes 11:39:10.
TEST(JsonRules, DateTimeParsing)
{
    struct Case {
        const char *text;
        std::optional<QDateTime> expected;
        // Checked apart from the value, because two QDateTimes are equal when they name the same
        // instant, even if one is local and the other UTC.
        bool expectUtc;
    } cases[] = {
        { "2024-03-05T08:09:10", local(2024, 3, 5, 8, 9, 10), false },
        { "2024-03-05 08:09:10", local(2024, 3, 5, 8, 9, 10), false },
        { "2024-03-05T08:09:10.250", local(2024, 3, 5, 8, 9, 10, 250), false },
        { "2024-03-05T08:09:10Z", utc(2024, 3, 5, 8, 9, 10), true },
        { "2024-03-05 08:09:10Z", utc(2024, 3, 5, 8, 9, 10), true },
        { "2024-03-05T08:09:10+08:00", utc(2024, 3, 5, 0, 9, 10), true },
        { "2024-03-05T08:09:10-03:30", utc(2024, 3, 5, 11, 39, 10), true },
        { "2024-03-05", local(2024, 3, 5, 0, 0, 0), false },
        { "garbage", std::nullopt, false },
        { "", std::nullopt, false },
        { "2024-13-40T00:00:00", std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = jsonread::parseDateTime(QString::fromUtf8(c.text));
        // An assertion and not an expectation: the lines below dereference both optionals, so a
        // mismatch has to end the test here.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (!parsed)
            continue;
        EXPECT_EQ(*parsed, *c.expected);
        EXPECT_EQ(parsed->timeSpec() == Qt::UTC, c.expectUtc);
    }
}

// A date member that is null, absent or not a string reads as no value. Nothing throws, unlike the
// strict readers below, and the number 5 is not taken for a timestamp.
TEST(JsonRules, DateTimeMemberIsLenient)
{
    const Json obj = Json::parse(R"({"a": null, "b": 5, "c": {"x": 1}, "d": "2024-03-05T08:09:10Z", "e": true})");
    EXPECT_FALSE(jsonread::dateTime(obj, "a"));
    EXPECT_FALSE(jsonread::dateTime(obj, "b"));
    EXPECT_FALSE(jsonread::dateTime(obj, "c"));
    EXPECT_FALSE(jsonread::dateTime(obj, "e"));
    EXPECT_FALSE(jsonread::dateTime(obj, "missing"));
    EXPECT_EQ(jsonread::dateTime(obj, "d"), utc(2024, 3, 5, 8, 9, 10));
}

TEST(JsonRules, DateTimeWritingKeepsLocalAndUtcApart)
{
    // The fraction has three digits in each case: 7 ms becomes .007 and none becomes .000. Only
    // the UTC text ends in Z, which lets the reader tell the two apart.
    EXPECT_EQ(jsonwrite::formatDateTime(local(2024, 3, 5, 8, 9, 10, 7)), "2024-03-05T08:09:10.007");
    EXPECT_EQ(jsonwrite::formatDateTime(utc(2024, 3, 5, 8, 9, 10)), "2024-03-05T08:09:10.000Z");
    // An offset time is written as the same instant in UTC.
    const QDateTime offset(QDate(2024, 3, 5), QTime(8, 0), QTimeZone(8 * 3600));
    EXPECT_EQ(jsonwrite::formatDateTime(offset), "2024-03-05T00:00:00.000Z");
    EXPECT_TRUE(jsonwrite::dateTime(std::nullopt).is_null());

    for (const QDateTime &t : { local(2023, 12, 31, 23, 59, 59, 999), utc(2000, 1, 1, 0, 0, 0) }) {
        const auto back = jsonread::parseDateTime(jsonwrite::formatDateTime(t));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, t);
        EXPECT_EQ(back->timeSpec(), t.timeSpec());
    }
}

TEST(JsonRules, StrictReadersRejectOtherTypesAndNameTheKey)
{
    const Json obj = Json::parse(R"({"s": "x", "i": 2, "f": 2.0, "b": true, "n": null, "a": [1], "o": {}})");
    struct Case {
        const char *key;
        // Whether each reader takes the member; false means it has to throw.
        bool textOk, intOk, numberOk, boolOk;
    } cases[] = {
        { "s", true, false, false, false },
        { "i", false, true, true, false },
        { "f", false, false, true, false }, // 2.0 is not a whole number
        { "b", false, false, false, true },
        { "a", false, false, false, false },
        { "o", false, false, false, false },
    };
    // The read comes as a callable so that its exception is raised inside this function. An
    // exception of another type is not caught here, and GoogleTest then fails the test.
    auto check = [](bool ok, auto read, const char *key) {
        if (ok) {
            EXPECT_NO_THROW(read()) << key;
            return;
        }
        try {
            read();
            ADD_FAILURE() << "no error for " << key;
        } catch (const JsonDecodeError &e) {
            // The key is searched for with its quotes, since a one-letter key alone would turn up
            // in almost any message.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + key + "\""), std::string::npos) << e.what();
        }
    };
    for (const Case &c : cases) {
        check(
            c.textOk, [&] { return jsonread::optText(obj, c.key); }, c.key);
        check(
            c.intOk, [&] { return jsonread::optInt(obj, c.key); }, c.key);
        check(
            c.numberOk, [&] { return jsonread::optNumber(obj, c.key); }, c.key);
        check(
            c.boolOk, [&] { return jsonread::boolean(obj, c.key); }, c.key);
    }
    // Null and absent read alike, with the documented defaults.
    for (const char *key : { "n", "missing" }) {
        // The opt readers keep absence visible as an empty optional; the plain ones fold it into
        // an empty text, zero, false or an empty list.
        EXPECT_FALSE(jsonread::optText(obj, key));
        EXPECT_EQ(jsonread::text(obj, key), "");
        EXPECT_FALSE(jsonread::optInt(obj, key));
        EXPECT_EQ(jsonread::integer(obj, key), 0);
        EXPECT_EQ(jsonread::real(obj, key), 0.0);
        EXPECT_FALSE(jsonread::boolean(obj, key));
        EXPECT_TRUE(jsonread::textList(obj, key).isEmpty());
    }
}

TEST(JsonRules, IntegersOutOfRangeFail)
{
    // The first number is 2^64 - 1, which the parser holds as unsigned. Cast to qint64 it would
    // silently become -1, so the reader has to check the range. The second is the largest qint64
    // and still reads.
    const Json obj = Json::parse(R"({"big": 18446744073709551615, "max": 9223372036854775807})");
    EXPECT_THROW(jsonread::optInt(obj, "big"), JsonDecodeError);
    EXPECT_EQ(jsonread::optInt(obj, "max"), std::numeric_limits<qint64>::max());
}

TEST(JsonRules, TextFormsAndNumberWriting)
{
    const Json obj = Json::parse(R"({"i": 15, "f": 2.0, "g": 1.5, "b": false, "s": "文本", "o": {"k": [1]}})");
    // A string comes without its quotes and the other values as their compact JSON, so 2.0 keeps
    // its fraction and stays apart from 2.
    EXPECT_EQ(jsonread::asText(obj, "i"), "15");
    EXPECT_EQ(jsonread::asText(obj, "f"), "2.0");
    EXPECT_EQ(jsonread::asText(obj, "g"), "1.5");
    EXPECT_EQ(jsonread::asText(obj, "b"), "false");
    EXPECT_EQ(jsonread::asText(obj, "s"), QStringLiteral("文本"));
    EXPECT_EQ(jsonread::asText(obj, "o"), R"({"k":[1]})");
    EXPECT_FALSE(jsonread::asText(obj, "missing"));

    // number drops the fraction of a whole value, so 1.0 is written as 1, while real keeps it and
    // writes 12 as 12.0.
    EXPECT_EQ(jsonwrite::number(1.0).dump(), "1");
    EXPECT_EQ(jsonwrite::number(0.5).dump(), "0.5");
    EXPECT_EQ(jsonwrite::number(-3.0).dump(), "-3");
    // Whole, but far beyond a 64-bit integer, so it has to stay a floating-point number.
    EXPECT_EQ(jsonwrite::number(1e300).dump(), "1e+300");
    EXPECT_TRUE(jsonwrite::number(std::nullopt).is_null());
    EXPECT_EQ(jsonwrite::real(12).dump(), "12.0");
}

TEST(JsonRules, TextsReadFromJsonKeepNoSpareRoom)
{
    // One UTF-16 unit per character, whatever the bytes per character in UTF-8.
    struct Case {
        const char *utf8;
        // Counts units, not characters: the emoji takes a surrogate pair, so five letters, a space
        // and two units make 8.
        qsizetype units;
    } cases[] = {
        { "word", 4 },
        { "карова", 6 },
        { "拼写错误：应为 о", 9 },
        { "слóво 🙂", 8 },
        { "", 0 },
    };
    for (const Case &c : cases) {
        const Json obj = { { "t", c.utf8 } };
        const QString read = jsonread::text(obj, "t");
        EXPECT_EQ(read, QString::fromUtf8(c.utf8)) << c.utf8;
        EXPECT_EQ(read.size(), c.units) << c.utf8;
        EXPECT_LE(read.capacity(), read.size()) << c.utf8;
        EXPECT_LE(toQString(c.utf8).capacity(), c.units) << c.utf8;
    }
}

TEST(JsonRules, EqualShortTextsOfFewValuesAreHeldOnce)
{
    // fromUtf8 makes a new buffer on each call, so the equal addresses checked below can come only
    // from shared.
    const QString first = jsonread::shared(QString::fromUtf8("существительное"));
    const QString again = jsonread::shared(QString::fromUtf8("существительное"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again.constData(), first.constData()) << "an equal text read again shares the first";
    const QString other = jsonread::shared(QStringLiteral("verb"));
    EXPECT_NE(other.constData(), first.constData());

    // Long texts are not kept; null and empty stay as they came.
    const QString longOne = jsonread::shared(QString(200, QLatin1Char('x')));
    const QString longAgain = jsonread::shared(QString(200, QLatin1Char('x')));
    EXPECT_NE(longOne.constData(), longAgain.constData());
    EXPECT_TRUE(jsonread::shared(QString()).isNull());
    const QString empty = jsonread::shared(QString(QLatin1String("")));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_FALSE(jsonread::shared(std::optional<QString>()).has_value());

    // Past the few it keeps, later texts still share among themselves.
    for (int i = 0; i < 500; ++i)
        jsonread::shared(QStringLiteral("kind%1").arg(i));
    const QString late = jsonread::shared(QStringLiteral("late"));
    EXPECT_EQ(jsonread::shared(QStringLiteral("late")).constData(), late.constData());
}

TEST(JsonRules, TextsReadFromJsonAreTheDecodersTextsInBlocksOfTheirLength)
{
    // Asks the allocator how large the block really is, since malloc may round a request up. It
    // needs the pointer the allocation began at, hence the string's header and not its characters.
    const auto blockBytes = [](QString &text) { return malloc_usable_size(text.data_ptr().d_ptr()); };
    // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone
    // the string would end at a.
    const std::string texts[] = { "", "ascii", "слово", "Это слово.", "拼写错误：应为 о", "слóво 🙂",
        std::string("a\0b", 3), "\xEF\xBB\xBFдом", "bad \xC0\x80 bytes", "cut \xD0", "\xF0\x9F\x99\x82" };
    for (const std::string &utf8 : texts) {
        SCOPED_TRACE(utf8);
        QString read = toQString(utf8);
        // Whatever the bytes, the text the decoder makes of them.
        EXPECT_EQ(read, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        EXPECT_LE(read.capacity(), read.size());
        // A block no larger than that of a text made at its length: a short text made at a unit per
        // byte and shrunk kept its block, or left a hole beside it no later text fits.
        if (!read.isEmpty()) {
            // Only the block size of this string matters, so its characters are never filled in or
            // read.
            QString reference(read.size(), Qt::Uninitialized);
            EXPECT_LE(blockBytes(read), blockBytes(reference));
        }
    }
}
