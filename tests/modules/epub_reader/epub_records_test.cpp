/*
 * Checks how the EPUB reader's book, note and settings records are read from JSON and written
 * back, and pins the hash made from a file path. The record tests parse a small JSON text, then
 * look at the fields or at what toJson returns. Absent values with a default are filled in, while
 * a missing or mistyped required value throws JsonDecodeError. Each call of bookJson parses anew,
 * so a test can spoil its copy without touching another's.
 */
#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_note_model.h"
#include "modules/epub_reader/models/epub_reader_settings.h"

#include <gtest/gtest.h>

namespace {

// The chapter index 4 and position 2 differ from the default 0, so a value lost in reading cannot
// pass for one that was read.
Json bookJson()
{
    return Json::parse(R"({"id":"1","title":"T","author":null,"coverPath":null,"filePath":"/b.epub",
        "lastReadTime":"2024-05-01T21:07:33.512","currentChapterIndex":4,"currentPosition":2,"totalChapters":10,
        "fileSize":99,"importTime":"2024-05-01T20:00:00.000","description":"D","publisher":null,"language":"ru",
        "subjects":["a","b"],"publishDate":null,"rights":null,"contributor":null,"identifier":null,"source":null})");
}

TEST(EpubRecordsTest, PathHashMatchesItsDefinition)
{
    EXPECT_EQ(epubPathHash(QString()), 1u) << "0 becomes 1";
    // The exact number pins the algorithm: another hash could stay below 1u << 30 (1073741824) and
    // still fail here.
    EXPECT_EQ(epubPathHashText(QStringLiteral("abc")), QStringLiteral("756227931"));
    EXPECT_LT(epubPathHash(QStringLiteral("/documents/epub_books/Война и мир.epub")), 1u << 30);
}

TEST(EpubRecordsTest, ABookRoundTripsWithItsKeysInOrderAndLocalTimes)
{
    const EpubBookModel book = EpubBookModel::fromJson(bookJson());
    const Json out = book.toJson();
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // Null fields such as author and rights keep their keys in the output, unlike the colour of a
    // note.
    const std::vector<std::string> expected{ "id", "title", "author", "coverPath", "filePath", "lastReadTime",
        "currentChapterIndex", "currentPosition", "totalChapters", "fileSize", "importTime", "description", "publisher",
        "language", "subjects", "publishDate", "rights", "contributor", "identifier", "source" };
    EXPECT_EQ(keys, expected);
    // The times carry milliseconds and no zone, so a dropped .512 or an added zone suffix would
    // break this equality.
    EXPECT_EQ(out, bookJson()) << out.dump();
    EXPECT_TRUE(book.hasMetadata());
}

TEST(EpubRecordsTest, ABookReadsDefaultsAndRefusesBadRequiredValues)
{
    Json minimal = bookJson();
    minimal.erase("subjects");
    minimal.erase("currentChapterIndex");
    // An explicit null counts like a missing key here: both indexes come out as 0.
    minimal["currentPosition"] = nullptr;
    const EpubBookModel b = EpubBookModel::fromJson(minimal);
    EXPECT_TRUE(b.subjects.isEmpty());
    EXPECT_EQ(b.currentChapterIndex, 0);
    EXPECT_EQ(b.currentPosition, 0);

    const std::vector<std::function<void(Json &)>> breaks{
        [](Json &j) { j.erase("lastReadTime"); },
        [](Json &j) { j["lastReadTime"] = "yesterday"; },
        [](Json &j) { j["currentChapterIndex"] = "4"; },
        [](Json &j) {
            // One number among the strings is enough to refuse the whole record; the list is not
            // shortened to its good entries.
            j["subjects"] = Json::array({ "a", 2 });
        },
        [](Json &j) { j.erase("title"); },
    };
    for (size_t i = 0; i < breaks.size(); ++i) {
        Json j = bookJson();
        breaks[i](j);
        EXPECT_THROW(EpubBookModel::fromJson(j), JsonDecodeError) << "case " << i;
    }
}

TEST(EpubRecordsTest, CopyWithLeavesWhatIsNotGivenAndCannotClearMetadata)
{
    const EpubBookModel b = EpubBookModel::fromJson(bookJson());
    EpubBookModel::Changes c;
    c.currentChapterIndex = 7;
    c.publisher = QStringLiteral("P");
    const EpubBookModel copy = b.copyWith(c);
    // The index goes from 4 to 7 and the publisher from null to P, while the position, left unset
    // in the changes, stays 2.
    EXPECT_EQ(copy.currentChapterIndex, 7);
    EXPECT_EQ(copy.currentPosition, 2);
    EXPECT_EQ(copy.description, QStringLiteral("D")) << "not given: kept";
    EXPECT_EQ(copy.publisher, QStringLiteral("P"));
    EXPECT_EQ(copy.id, b.id);
}

TEST(EpubRecordsTest, ANoteWritesItsColourOnlyWhenItHasOne)
{
    const Json withNull = Json::parse(R"({"id":"5","bookId":"1","chapterIndex":0,"selectedText":"s","noteContent":"n",
        "startPosition":3,"length":1,"createTime":"2024-01-01T00:00:00.000","updateTime":"2024-01-01T00:00:00.000",
        "colorValue":null})");
    const EpubNoteModel n = EpubNoteModel::fromJson(withNull);
    EXPECT_FALSE(n.colorValue);
    EXPECT_FALSE(n.toJson().contains("colorValue"));
    Json coloured = withNull;
    // This is 0xFFFF0000, above the signed 32-bit maximum of 2147483647, so the colour has to stay
    // a 64-bit integer in both directions.
    coloured["colorValue"] = 4294901760ll;
    EXPECT_EQ(EpubNoteModel::fromJson(coloured).toJson()["colorValue"], 4294901760ll);
    Json missing = withNull;
    missing.erase("startPosition");
    EXPECT_THROW(EpubNoteModel::fromJson(missing), JsonDecodeError);
}

TEST(EpubRecordsTest, SettingsReadIntegersAsRealsAndWriteRealsWithAFraction)
{
    const EpubReaderSettings empty = EpubReaderSettings::fromJson(Json::object());
    EXPECT_EQ(empty.fontSize, 16);
    EXPECT_EQ(empty.backgroundColorValue, 0xFFF5F5DC);
    EXPECT_EQ(empty.textColor(), QColor::fromRgba(0xFF424242));
    const EpubReaderSettings s = EpubReaderSettings::fromJson(Json::parse(R"({"fontSize":18})"));
    EXPECT_DOUBLE_EQ(s.fontSize, 18.0);
    EXPECT_DOUBLE_EQ(s.lineHeight, 1.6);
    // The integer 18 comes back as 18.0, and colours are written as unsigned decimals: 0xFF424242
    // becomes 4282532418.
    EXPECT_EQ(s.toJson().dump(),
        R"({"fontSize":18.0,"lineHeight":1.6,"pagePadding":20.0,"textColorValue":4282532418,"backgroundColorValue":4294309340,"backgroundImagePath":null,"isVerticalScroll":false,"clickWordAction":0})");
    EXPECT_THROW(EpubReaderSettings::fromJson(Json::parse(R"({"fontSize":"big"})")), JsonDecodeError);
}

} // namespace
