// Shrinking pictures before an upload, and fetching picture bytes by address.
#include "global/upload/upload_fixture.h"

#include "base/image_utils.h"
#include "utils/asset_utils.h"
#include "utils/file_utils.h"

#include <QFileInfo>
#include <QImageReader>

using namespace uploadtest;

namespace {

class ImageUtilsTest : public UploadFixture { };

TEST_F(ImageUtilsTest, TargetWidthIsTheSourceWidthBelow720)
{
    const struct {
        // The width is truncated, not rounded: 719.9 gives 719, where rounding would give 720.
        // From 720 upwards the target stays at 720.
        double width;
        int target;
    } cases[] = { { 500, 500 }, { 719.9, 719 }, { 720, 720 }, { 1080, 720 }, { 1, 1 } };
    for (const auto &c : cases)
        EXPECT_EQ(ImageUtils::targetWidth(c.width), c.target) << c.width;
}

TEST_F(ImageUtilsTest, AWidePhotoBecomesASmallerCopyThatStillDecodes)
{
    const QByteArray original = imageBytes(QSize(1600, 1200), "JPEG", 95);
    const QString source = writeFile(path(QStringLiteral("camera.jpg")), original);
    // The folder of the copy is created by this call, so the compression can write to it directly.
    const QString target = FileUtils::getCompressFilePath(source);
    EXPECT_TRUE(target.startsWith(FileUtils::getAppDirectory() + QStringLiteral("/compressImgDir/")));

    LogCapture log(QStringLiteral("compressImg"));
    ASSERT_TRUE(runTask(ImageUtils::compressImg(source, target), 30000));

    EXPECT_LT(QFileInfo(target).size(), original.size());
    QImageReader reader(target);
    const QImage copy = reader.read();
    ASSERT_FALSE(copy.isNull()) << reader.errorString().toStdString();
    // The height follows the aspect ratio: 1200 * 720 / 1600 = 540.
    EXPECT_EQ(copy.size(), QSize(720, 540));
    EXPECT_EQ(log.countStartingWith(
                  QStringLiteral("开始压缩图片: ") + source + QStringLiteral(", 原始尺寸: 1600x1200, 目标宽度: 720")),
        1)
        << log.messages().join("\n").toStdString();
    EXPECT_EQ(log.countStartingWith(QStringLiteral("压缩完成: ")), 1);
    // The measuring of the upload reads the same size the copy has.
    EXPECT_EQ(runTask(AssetUtils::getImageSizeFromPath(target)), QSizeF(720, 540));
}

TEST_F(ImageUtilsTest, ACopyThatIsNotSmallerIsRemoved)
{
    // Already small and crushed: re-encoding at a normal quality only grows it.
    const QString source = writeFile(path(QStringLiteral("tiny.jpg")), imageBytes(QSize(300, 200), "JPEG", 5));
    // The target sits in the test's own folder, away from the source, so its removal can be
    // checked without touching the original.
    const QString target = path(QStringLiteral("tiny-copy.jpg"));
    LogCapture log(QStringLiteral("compressImg"));
    // False tells the caller to use the original, and the larger copy must not stay behind on
    // disk.
    EXPECT_FALSE(runTask(ImageUtils::compressImg(source, target), 30000));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("压缩后文件更大，建议使用原图")), 1);
}

TEST_F(ImageUtilsTest, SourcesThatAreNoPictureFailWithALoggedError)
{
    struct BadSource {
        const char *what;
        QByteArray bytes; ///< null: missing file
    };
    // Fifty bytes cover the PNG signature and header, 33 bytes together, but not the whole
    // picture. The size can thus still be read while decoding the pixels fails.
    const BadSource cases[] = { { "text", "just text" }, { "missing", QByteArray() },
        { "half a png", imageBytes(QSize(30, 30)).left(50) } };
    for (const BadSource &c : cases) {
        const QString source = path(QStringLiteral("bad.png"));
        // All cases share one path, so the file of the previous case has to go; otherwise the
        // missing case would find the text written before it.
        QFile::remove(source);
        if (!c.bytes.isNull())
            writeFile(source, c.bytes);
        // A new capture for each case keeps the expected count at one.
        LogCapture log(QStringLiteral("ErrorStack"));
        EXPECT_FALSE(runTask(ImageUtils::compressImg(source, path(QStringLiteral("out.jpg"))))) << c.what;
        EXPECT_EQ(log.countStartingWith(QStringLiteral("图片压缩异常: ")), 1) << c.what;
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.jpg")))) << c.what;
    }
}

TEST_F(ImageUtilsTest, ARelativeAddressIsFetchedFromTheProductionServer)
{
    FakeServer production;
    // Must be set before the fetch, as it makes the local fake server play the production one.
    qputenv("ZORVIK_API_BASE_URL", production.baseUrl().toUtf8());
    const QByteArray png = imageBytes(QSize(4, 4));
    production.on("GET", QStringLiteral("/upload/a.png"), Response::png(png));
    // The developer page switched the running process to another server.
    Api::baseUrl = server.baseUrl();

    const std::optional<QByteArray> bytes
        = runTask(ImageUtils::getImageUint8ListFromUrl(QStringLiteral("/upload/a.png?v=2")));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, png);
    EXPECT_EQ(production.lastRequest().queryValue(QStringLiteral("v")), QStringLiteral("2"));
    // The server the process was switched to must see no request at all, which proves that
    // relative addresses ignore Api::baseUrl.
    EXPECT_EQ(server.requestCount(), 0);

    const std::optional<QByteArray> missing
        = runTask(ImageUtils::getImageUint8ListFromUrl(production.baseUrl() + QStringLiteral("/nothing.png")));
    EXPECT_FALSE(missing);
    // The environment belongs to the whole process, so the variable is cleared for the tests that
    // follow.
    qunsetenv("ZORVIK_API_BASE_URL");
}

} // namespace
