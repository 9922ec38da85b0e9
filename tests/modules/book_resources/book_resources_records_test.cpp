/*
 * Checks the logic that needs no window: reading and writing the JSON records, the category table,
 * the file name made from an address, and the texts for progress and upload date. The JSON tests
 * take a good document from the fixture's static builders, spoil one thing at a time on a copy and
 * expect the decoder to refuse it. Several checks compare key order, so they rely on Json keeping
 * keys in the order they were added.
 */
#include "book_resources_fixture.h"

#include "modules/book_resources/controllers/book_resource_detail_controller.h"
#include "modules/book_resources/widgets/book_resource_detail_section.h"

#include "framework/app_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The first `digits` hex digits of the MD5 of the UTF-8 text. The expected file names use 8 or 16
// of the 32 digits.
QString md5(const QString &text, int digits)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()).left(digits);
}

// Returns the keys in the order the object holds them, so comparing two lists checks the order as
// well as the set.
QStringList keysOf(const Json &object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

// Wraps `data` in a successful envelope and decodes it through the factory, the way a server
// answer is read. The result is empty when the data cannot be decoded; no exception reaches the
// test.
std::optional<PageBookResourceResponse> decodePage(const Json &data)
{
    Json body = Json::object();
    body["success"] = true;
    body["code"] = 2000;
    body["data"] = data;
    return BookResourcesModelFactory::fromJson(&body).data;
}

TEST(BookResourceRecords, QueryBodyLeavesOutUnsetKeysAndKeepsItsOrder)
{
    BookResourceQueryRequest plain;
    // Comparing the dumped text fixes the defaults and the key order in one go. Unset category and
    // keyword leave no key behind, not even a null.
    EXPECT_EQ(plain.toJson().dump(), R"({"status":"approved","pageNum":1,"pageSize":20})");
    BookResourceQueryRequest full;
    full.category = QStringLiteral("grammar");
    full.keyword = QStringLiteral(" падеж ");
    full.pageNum = 3;
    // The blanks around the keyword are sent as they are; the request does no trimming.
    EXPECT_EQ(full.toJson().dump(),
        R"({"category":"grammar","status":"approved","keyword":" падеж ","pageNum":3,"pageSize":20})");
}

TEST(BookResourceRecords, EntryNeedsEveryRequiredTextAndWritesOptionalKeysOnlyWhenSet)
{
    const Json good = BookResourcesFixture::entryJson(QStringLiteral("a1"));
    const BookResourceResponse entry = BookResourceResponse::fromJson(good);
    EXPECT_FALSE(entry.coverUrl.has_value());
    EXPECT_EQ(keysOf(entry.toJson()),
        QStringList({ "objectId", "title", "description", "category", "fileUrl", "fileType", "status", "uploaderId",
            "uploaderName", "createdAt", "updatedAt" }));
    Json withCover = good;
    withCover["coverUrl"] = "https://img.example/c.png";
    // Null is accepted for an optional key and counts as unset, so the key is missing when the
    // entry is written again.
    withCover["reviewerComment"] = nullptr;
    const BookResourceResponse covered = BookResourceResponse::fromJson(withCover);
    EXPECT_EQ(covered.coverUrl, QStringLiteral("https://img.example/c.png"));
    // Position 4 is right after objectId, title, description and category, and before fileUrl.
    EXPECT_EQ(keysOf(covered.toJson()).indexOf(QStringLiteral("coverUrl")), 4);
    EXPECT_FALSE(covered.toJson().contains("reviewerComment"));

    // Each required key is tried missing, null and as a number. All three must throw, so a number
    // is never turned into text.
    for (const char *key : { "objectId", "title", "description", "category", "fileUrl", "fileType", "status",
             "uploaderId", "uploaderName", "createdAt", "updatedAt" }) {
        Json missing = good;
        missing.erase(key);
        EXPECT_THROW(BookResourceResponse::fromJson(missing), JsonDecodeError) << key;
        Json null = good;
        null[key] = nullptr;
        EXPECT_THROW(BookResourceResponse::fromJson(null), JsonDecodeError) << key;
        Json number = good;
        number[key] = 5;
        EXPECT_THROW(BookResourceResponse::fromJson(number), JsonDecodeError) << key;
    }
    Json wrongOptional = good;
    // An optional key may be absent or null, but a value of the wrong type is still an error.
    wrongOptional["coverUrl"] = 7;
    EXPECT_THROW(BookResourceResponse::fromJson(wrongOptional), JsonDecodeError);
}

TEST(BookResourceRecords, PageDefaultsAndStrictIntegers)
{
    // Even an empty object is a valid page: every key has a default, and the two flags checked
    // below default to true.
    const std::optional<PageBookResourceResponse> empty = decodePage(Json::object());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->records.isEmpty());
    EXPECT_EQ(empty->pages, 0);
    EXPECT_TRUE(empty->optimizeCountSql);
    EXPECT_TRUE(empty->searchCount);
    EXPECT_FALSE(empty->maxLimit.has_value());
    EXPECT_EQ(keysOf(empty->toJson()),
        QStringList({ "records", "total", "size", "current", "orders", "optimizeCountSql", "searchCount",
            "optimizeJoinOfCountSql", "pages" }));

    // pageBody() builds a whole envelope, while decodePage() adds its own, so only the inner data
    // is taken. Two records are needed because a case below spoils the second one.
    Json data = Json::parse(BookResourcesFixture::pageBody(BookResourcesFixture::records(2), 3).toStdString())["data"];
    data["optimizeCountSql"] = false;
    data["maxLimit"] = 500;
    data["orders"] = Json::array({ Json{ { "column", "createdAt" }, { "asc", false } } });
    const std::optional<PageBookResourceResponse> page = decodePage(data);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->records.size(), 2);
    EXPECT_EQ(page->pages, 3);
    EXPECT_FALSE(page->optimizeCountSql);
    EXPECT_EQ(page->maxLimit, 500);
    ASSERT_EQ(page->orders.size(), 1);
    EXPECT_EQ(page->orders[0].column, QStringLiteral("createdAt"));
    EXPECT_EQ(PageBookResourceResponse::fromJson(page->toJson()), *page);

    struct Spoiled {
        const char *why;
        std::function<void(Json &)> spoil;
    };
    // Integers are strict: 2.0 is refused although its value is whole, and so is "2" as text. One
    // bad record or order is enough to lose the whole page, since nothing is skipped.
    const Spoiled cases[] = {
        { "pages 2.5", [](Json &d) { d["pages"] = 2.5; } },
        { "pages \"2\"", [](Json &d) { d["pages"] = "2"; } },
        { "total 2.0", [](Json &d) { d["total"] = 2.0; } },
        { "searchCount as text", [](Json &d) { d["searchCount"] = "true"; } },
        { "records not a list", [](Json &d) { d["records"] = Json::object(); } },
        { "order without asc",
            [](Json &d) {
                d["orders"] = Json::array({ Json{ { "column", "x" } } });
            } },
        { "a record without uploaderName", [](Json &d) { d["records"][1].erase("uploaderName"); } },
        { "data as a list", [](Json &d) { d = Json::array(); } },
    };
    for (const Spoiled &c : cases) {
        // Each case starts from a fresh copy, so the damage of one does not carry over to the
        // next.
        Json spoiled = data;
        c.spoil(spoiled);
        EXPECT_FALSE(decodePage(spoiled).has_value()) << c.why;
    }
}

TEST(BookResourceRecords, NullDataIsAnEmptyPageAndNoBodyIsNoPage)
{
    // Null data still yields a page, an empty one, even when the envelope reports failure. Callers
    // therefore cannot take the presence of data as a sign of success.
    const Json nullData = Json::parse(R"({"success":false,"code":5000,"message":"err","data":null})");
    const ApiResponse<PageBookResourceResponse> envelope = BookResourcesModelFactory::fromJson(&nullData);
    ASSERT_TRUE(envelope.data);
    EXPECT_TRUE(envelope.data->records.isEmpty());
    EXPECT_EQ(envelope.data->pages, 0);

    // With no body there is no page at all, and the factory supplies the message and the code -1
    // itself.
    const ApiResponse<PageBookResourceResponse> none = BookResourcesModelFactory::fromJson(nullptr);
    EXPECT_FALSE(none.data);
    EXPECT_EQ(none.message, QStringLiteral("响应数据为空"));
    EXPECT_EQ(none.code, -1);
}

TEST(BookResourceRecords, CategoryTableWorksBothWays)
{
    using namespace BookResourceCategories;
    EXPECT_EQ(table().size(), 11);
    // Going there and back for each entry also shows that labels and keys are unique: a label used
    // twice would lead back to the wrong key for one of them.
    for (const Entry &e : table()) {
        EXPECT_EQ(labelOf(QString::fromLatin1(e.key)), QString::fromUtf8(e.label));
        EXPECT_EQ(keyOf(QString::fromUtf8(e.label)), QString::fromLatin1(e.key));
    }
    // Case is ignored only while looking up a key. Text that is not in the table comes back
    // untouched in both directions.
    EXPECT_EQ(labelOf(QStringLiteral("Grammar")), QStringLiteral("语法"));
    EXPECT_EQ(labelOf(QStringLiteral("WRITING")), QStringLiteral("写作"));
    EXPECT_EQ(labelOf(QStringLiteral("Poetry")), QStringLiteral("Poetry")) << "shown as received, not lower-cased";
    EXPECT_EQ(keyOf(QStringLiteral("Poetry")), QStringLiteral("Poetry"));
    EXPECT_EQ(labelOf(QStringLiteral("诗歌")), QStringLiteral("诗歌"));
}

TEST(BookResourceSafeName, NamesFollowTheRulesAndNeverLeaveTheFolder)
{
    // Two kinds of overlong name: 250 plain letters, and 70 Chinese characters that take 3 bytes
    // each, 210 in UTF-8 and 630 characters once percent-encoded.
    const QString latin(250, QLatin1Char('a'));
    const QString chinese(70, QChar(0x4E66));
    const QString longLatinUrl = QStringLiteral("https://h.example/f/") + latin + QStringLiteral(".pdf");
    const QString longChineseUrl = QStringLiteral("https://h.example/f/")
        + QString::fromLatin1(QUrl::toPercentEncoding(chinese)) + QStringLiteral(".pdf");
    struct Case {
        QString url;
        QString name;
    };
    // Names are decoded first and cleaned afterwards. A run of blanks becomes one underscore,
    // other forbidden characters one each: `<x>"|*` gives "_x____". The long Latin name keeps 191
    // letters, then "_" and 8 digits of the hash of the name, 200 in all before ".pdf". The long
    // Chinese one is replaced by "book_" and 16 digits of the hash of the whole address. An
    // address without a path gets 8 digits.
    const QList<Case> cases = {
        { "https://h.example/files/%E4%B9%A6%20%E5%90%8D.pdf", QStringLiteral("书_名.pdf") },
        { "https://h.example/a:b%3Fc.pdf", "a_b_c.pdf" },
        { "https://h.example/a%20%20%20b.epub", "a_b.epub" },
        { "https://h.example/%3Cx%3E%22%7C%2A.txt", "_x____.txt" },
        { "https://h.example/Book.PDF", "Book.PDF" },
        { "https://h.example/.pdf", ".pdf" },
        { "https://h.example", "book_" + md5("https://h.example", 8) },
        { longLatinUrl, latin.left(191) + "_" + md5(latin, 8) + ".pdf" },
        { longChineseUrl, "book_" + md5(longChineseUrl, 16) + ".pdf" },
        // The whole name is made safe, the extension too.
        { "https://h.example/x.pd%2Ff", "x.pd_f" },
        { "https://h.example/x.p%5Cdf", "x.p_df" },
        { "https://h.example/a%01b.t%07xt", "a_b.t_xt" },
        { "https://h.example/a%0Ab.txt", "a_b.txt" },
        { "https://h.example/..%2F..%2Fetc%2Fpasswd", ".._.._etc_passwd" },
        // "." and ".." are no names.
        { "https://h.example/%2E%2E", "book_" + md5("https://h.example/%2E%2E", 16) },
        { "https://h.example/a/..", "book_" + md5("https://h.example/a/..", 16) },
        { "https://h.example/a/.", "book_" + md5("https://h.example/a/.", 16) },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BookResourceDetailController::_generateSafeFileName(c.url), c.name) << c.url.toStdString();
        const std::optional<QString> path = BookResourceDetailController::targetPath(c.url);
        ASSERT_TRUE(path) << c.url.toStdString();
        // Whatever the address holds, the file sits directly in the book_resources folder, neither
        // above it nor in a folder below.
        EXPECT_EQ(QFileInfo(*path).absolutePath(),
            QDir::cleanPath(fw::AppPaths::documentsDir() + QStringLiteral("/book_resources")))
            << c.url.toStdString();
    }
    // An address that cannot be parsed, here for its unclosed bracket, gives no name, and an empty
    // one gives no target path.
    EXPECT_FALSE(BookResourceDetailController::_generateSafeFileName(QStringLiteral("http://[::1")).has_value());
    EXPECT_FALSE(BookResourceDetailController::targetPath(QString()).has_value());
}

TEST(BookResourceDetailTexts, ProgressAndUploadDate)
{
    const qint64 mb = 1048576;
    // 1.7 MB is cut to 1782579 bytes, plus one is 1782580; divided by 4194304 that is 0.425, shown
    // as 42.5%. With a total of -1 there is nothing to divide by, so the next check expects the
    // received amount alone.
    EXPECT_EQ(BookResourceDetailController::progressText(qint64(1.7 * mb) + 1, 4 * mb),
        QStringLiteral("下载中... 42.5% (1.7 MB / 4.0 MB)"));
    EXPECT_EQ(BookResourceDetailController::progressText(qint64(1.7 * mb) + 1, -1), QStringLiteral("下载中... 1.7 MB"));
    EXPECT_EQ(BookResourceDetailController::progressText(4 * mb, 4 * mb),
        QStringLiteral("下载中... 100.0% (4.0 MB / 4.0 MB)"));
    // 23:30 at two hours behind UTC is 01:30 on the following day, hence the 2nd. A time without
    // an offset keeps its date, and text that is no date is shown unchanged.
    EXPECT_EQ(BookResourceDetailSection::uploadDate(QStringLiteral("2024-05-01T23:30:00-02:00")),
        QStringLiteral("2024-05-02"))
        << "an offset is taken in UTC";
    EXPECT_EQ(
        BookResourceDetailSection::uploadDate(QStringLiteral("2024-05-01T10:00:00")), QStringLiteral("2024-05-01"));
    EXPECT_EQ(BookResourceDetailSection::uploadDate(QStringLiteral("yesterday")), QStringLiteral("yesterday"));
}

} // namespace
