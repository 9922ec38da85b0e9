// Avatar uploads: the multipart request the server reads, the size and name rules, refusals.
#include "upload_fixture.h"

#include "global/upload/file_upload_utils.h"
#include "global/upload/uploader.h"
#include "support/images.h"

using namespace uploadtest;

namespace {

// A successful answer: code 2000, with the stored file's address as plain text in `data`.
const QByteArray kStored
    = R"({"success":true,"code":2000,"message":"ok","data":"https://cdn.zorvik.app/a/u42_avatar.png"})";

class FileUploadTest : public UploadFixture {
protected:
    // Counts only requests that reached the upload endpoint, so a call to another path, such as
    // the one that redirects, is not included.
    QList<Request> uploads() const { return server.requests("POST", QStringLiteral("/api/file/upload")); }
};

TEST_F(FileUploadTest, SendsTheFileAndItsDetailAsTwoFormFieldsInOrder)
{
    server.on("POST", QStringLiteral("/api/file/upload"), Response::json(kStored));
    const QByteArray png = testsupport::pngBytes(Qt::red, QSize(64, 48)); // a few hundred bytes
    const QString file = writeFile(path(QStringLiteral("photo.PNG")), png);

    // The first argument is the file whose bytes are sent; PickedFile describes what the user
    // chose and may name another file.
    const ImgUrlBean bean
        = runTask(FileUploadUtils::uploadFile(file, PickedFile{ file, QStringLiteral("photo.PNG"), {} }));

    ASSERT_EQ(uploads().size(), 1);
    const QList<FormPart> parts = parseMultipart(uploads().first());
    // Stops here if a part is missing, since the lines below index into the list.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].name, QStringLiteral("file"));
    // The name keeps the picked extension's case; the type lookup lower-cases it.
    EXPECT_EQ(parts[0].fileName, QStringLiteral("u42_avatar.PNG"));
    EXPECT_EQ(parts[0].contentType, QStringLiteral("image/png"));
    EXPECT_EQ(parts[0].body, png);
    EXPECT_EQ(parts[1].name, QStringLiteral("fileDetail"));
    EXPECT_FALSE(parts[1].fileName.has_value());
    // Compared as raw text, so the key order and number forms count too: duration is the integer
    // 0, aspectRatio the decimal 0.0.
    EXPECT_EQ(parts[1].body,
        R"({"fileName":"u42_avatar.PNG","uploadCategory":"avatar","duration":0,"aspectRatio":0.0,"mime":"image/png"})");
    EXPECT_FALSE(uploads().first().header("session-token").isNull());

    EXPECT_EQ(bean.status, 0);
    EXPECT_EQ(bean.msg, QStringLiteral("Upload Success"));
    ASSERT_TRUE(bean.storage);
    EXPECT_EQ(bean.storage->backendStorageUrl, QStringLiteral("https://cdn.zorvik.app/a/u42_avatar.png"));
    // The answer carries no dimensions, so these come from the local picture.
    EXPECT_DOUBLE_EQ(bean.storage->width, 64);
    EXPECT_DOUBLE_EQ(bean.storage->height, 48);
    // The size is given in mebibytes with two decimals, so a few hundred bytes round to 0.00.
    EXPECT_EQ(bean.storage->fileSize, QStringLiteral("0.00"));
    EXPECT_EQ(bean.toJson().dump(),
        R"({"status":0,"msg":"Upload Success","storage":{"backendStorageUrl":"https://cdn.zorvik.app/a/u42_avatar.png","width":64.0,"height":48.0,"fileSize":"0.00"}})");
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(FileUploadTest, NamesAndTypesFollowThePickedFile)
{
    // `sentName` is the file on disk that gets uploaded, `pickedName` the one the user chose; they
    // differ when a shrunk copy is sent.
    struct NameCase {
        const char *what;
        QString sentName;
        QString pickedName;
        std::optional<QString> pickedMime;
        QString fileName;
        QString mime;
    };
    // The file name is "u42_avatar" plus the last extension of the picked name, so "c.tar.gif"
    // gives "u42_avatar.gif" and a name without a point gets none. The type is the picker's if it
    // is not empty, otherwise it follows the sent file's extension, and without an extension it is
    // application/octet-stream.
    const NameCase cases[] = {
        { "no extension", "avatar", "avatar", std::nullopt, "u42_avatar", "application/octet-stream" },
        { "picker's type wins", "a.jpg", "a.jpg", QStringLiteral("image/webp"), "u42_avatar.jpg", "image/webp" },
        { "empty picker type", "b.jpeg", "b.jpeg", QString(), "u42_avatar.jpeg", "image/jpeg" },
        // The shrunk copy is what goes out: its own extension decides the type, the picked name the file name.
        { "copy of a webp", "shrunk.png", "my.photo.webp", std::nullopt, "u42_avatar.webp", "image/png" },
        { "only the last point", "c.tar.gif", "c.tar.gif", std::nullopt, "u42_avatar.gif", "image/gif" },
    };
    server.on("POST", QStringLiteral("/api/file/upload"), Response::json(kStored));
    for (const NameCase &c : cases) {
        // Forgets the previous case's request, so the count of one below belongs to this case.
        server.clearRequests();
        // The bytes are made the same way in every case, so a difference in type can only come
        // from the names or the picker.
        const QString sent = writeFile(path(c.sentName), imageBytes(QSize(8, 8)));
        const ImgUrlBean bean
            = runTask(FileUploadUtils::uploadFile(sent, PickedFile{ path(c.pickedName), c.pickedName, c.pickedMime }));
        EXPECT_TRUE(bean.isSuccess()) << c.what;
        ASSERT_EQ(uploads().size(), 1) << c.what;
        const QList<FormPart> parts = parseMultipart(uploads().first());
        ASSERT_EQ(parts.size(), 2) << c.what;
        EXPECT_EQ(parts[0].fileName, c.fileName) << c.what;
        EXPECT_EQ(parts[0].contentType, c.mime) << c.what;
        // Name and type are sent twice, in the part's header and in this JSON, and the two must
        // agree.
        const Json detail = Json::parse(parts[1].body.toStdString());
        EXPECT_EQ(toQString(detail["fileName"].get<std::string>()), c.fileName) << c.what;
        EXPECT_EQ(toQString(detail["mime"].get<std::string>()), c.mime) << c.what;
    }
}

TEST_F(FileUploadTest, ThreeMebibytesAndMoreAreRefusedBeforeSending)
{
    struct SizeCase {
        qint64 bytes;
        bool sent;
    };
    // Three mebibytes are 3 * 1024 * 1024 = 3145728 bytes. The limit itself is already refused,
    // and one byte less is the largest file that is sent.
    const SizeCase cases[] = { { 3'145'727, true }, { 3'145'728, false }, { 5'000'000, false } };
    server.on("POST", QStringLiteral("/api/file/upload"), Response::json(kStored));
    for (const SizeCase &c : cases) {
        server.clearRequests();
        // A real picture padded after its end marker: it still decodes.
        QByteArray bytes = imageBytes(QSize(16, 16));
        // Adds just enough zero bytes to reach the exact size of the case.
        bytes.append(QByteArray(c.bytes - bytes.size(), '\0'));
        const QString file = writeFile(path(QStringLiteral("big.png")), bytes);
        const ImgUrlBean bean = runTask(FileUploadUtils::uploadFile(file, PickedFile{ file, {}, {} }));
        EXPECT_EQ(bean.isSuccess(), c.sent) << c.bytes;
        EXPECT_EQ(uploads().size(), c.sent ? 1 : 0) << c.bytes;
        if (c.sent) {
            // 3145727 / 1048576 is about 2.999999, which rounds to 3.00 although the file is under
            // the limit.
            EXPECT_EQ(bean.storage->fileSize, QStringLiteral("3.00")) << c.bytes;
        } else {
            EXPECT_EQ(bean.status, -1);
            EXPECT_EQ(bean.msg, QStringLiteral("Upload Failed"));
            EXPECT_FALSE(bean.storage);
            // A default-constructed Json is null, so a failed upload has no storage object in its
            // JSON.
            EXPECT_EQ(bean.toJson()["storage"], Json());
        }
    }
    // Two files are refused but one toast is expected: the clock stands still between them, so the
    // second falls into the repeat window.
    EXPECT_EQ(toastMessages(), QStringList{ QStringLiteral("文件太大了") });
}

TEST_F(FileUploadTest, FilesThatAreNoPictureOrMissingAreRefusedWithAClearError)
{
    struct BadCase {
        const char *what;
        QByteArray bytes; ///< null: no file at all
        QString toast;
    };
    // An empty array and a null one are different here: QByteArray("") creates a file of zero
    // bytes, QByteArray() creates none. Only the missing file gets the general failure text; the
    // others are told that the file is not a valid picture.
    const BadCase cases[] = {
        { "text named .png", QByteArray("hello, not a picture"), QStringLiteral("所选文件不是有效的图片") },
        { "truncated png", imageBytes(QSize(40, 40)).left(60), QStringLiteral("所选文件不是有效的图片") },
        { "empty file", QByteArray(""), QStringLiteral("所选文件不是有效的图片") },
        { "missing", QByteArray(), QStringLiteral("上传失败") },
    };
    server.on("POST", QStringLiteral("/api/file/upload"), Response::json(kStored));
    for (const BadCase &c : cases) {
        clock->clock.advance(10'000); // past the repeat window of the toasts
        const QString file = path(QStringLiteral("bad.png"));
        // All cases share one path, so without this the "missing" case would find the file left by
        // the case before it.
        QFile::remove(file);
        if (!c.bytes.isNull())
            writeFile(file, c.bytes);
        const ImgUrlBean bean = runTask(FileUploadUtils::uploadFile(file, PickedFile{ file, {}, {} }));
        EXPECT_EQ(bean.status, -1) << c.what;
        ASSERT_TRUE(bean.error) << c.what;
        EXPECT_FALSE(bean.error->isEmpty()) << c.what;
        // Reads the latest toast. With no toast the index is -1, for which value() returns an
        // empty string and the check fails, where last() must not be called on an empty list.
        EXPECT_EQ(toastMessages().value(toastMessages().size() - 1), c.toast) << c.what;
    }
    // Counts requests to any path: all four files must be turned down before anything is sent.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(FileUploadTest, AnswersOtherThanCode2000AreFailedUploads)
{
    struct AnswerCase {
        const char *what;
        Response response;
        bool success;
        std::optional<QString> url;
    };
    // The code in the body decides, not the presence of an address: 2000 with null data is a
    // success without a URL. Another code, an HTTP error, a body that is not JSON and an empty one
    // all end as the same failed upload.
    const AnswerCase cases[] = {
        { "data null", Response::json(R"({"success":true,"code":2000,"message":"ok","data":null})"), true,
            std::nullopt },
        { "other code", Response::json(R"({"success":false,"code":4001,"message":"格式不支持"})"), false,
            std::nullopt },
        { "server error", Response::json(500, R"({"code":5000})"), false, std::nullopt },
        { "not json", Response::html(200, "<html>oops</html>"), false, std::nullopt },
        { "empty body", Response::json(200, ""), false, std::nullopt },
    };
    const QString file = writeFile(path(QStringLiteral("p.png")), imageBytes(QSize(10, 20)));
    for (const AnswerCase &c : cases) {
        // Moves past the toasts' repeat window, so each failing case can show its own message.
        clock->clock.advance(10'000);
        server.on("POST", QStringLiteral("/api/file/upload"), c.response);
        const ImgUrlBean bean = runTask(FileUploadUtils::uploadFile(file, PickedFile{ file, {}, {} }));
        EXPECT_EQ(bean.isSuccess(), c.success) << c.what;
        if (c.success) {
            ASSERT_TRUE(bean.storage) << c.what;
            EXPECT_EQ(bean.storage->backendStorageUrl, c.url) << c.what;
            EXPECT_EQ(bean.toJson()["storage"]["backendStorageUrl"], Json()) << c.what;
        } else {
            EXPECT_EQ(bean.msg, QStringLiteral("Upload Failed")) << c.what;
            EXPECT_EQ(toastMessages().value(toastMessages().size() - 1), QStringLiteral("上传失败")) << c.what;
        }
    }
}

TEST_F(FileUploadTest, AnUnreachableServerIsAFailureNotAnError)
{
    // Nothing is expected to listen on this port, so the connection itself fails and there is no
    // answer to read.
    Api::baseUrl = QStringLiteral("http://127.0.0.1:1");
    const QString file = writeFile(path(QStringLiteral("p.png")), imageBytes(QSize(10, 20)));
    // Calls the lower layer directly first: it reports the failure in its result and does not
    // throw. uploadFile then has to turn the same failure into a bean with status -1.
    const UploaderResult direct = runTask(Uploader().uploadMobileFilesToBackEnd(file, PickedFile{ file, {}, {} }));
    EXPECT_FALSE(direct.success);
    EXPECT_FALSE(direct.url);
    const ImgUrlBean bean = runTask(FileUploadUtils::uploadFile(file, PickedFile{ file, {}, {} }));
    EXPECT_EQ(bean.status, -1);
    // One message in total for the two failed calls.
    EXPECT_EQ(toastMessages(), QStringList{ QStringLiteral("上传失败") });
}

TEST_F(FileUploadTest, MultipartCallsFollowAKeepBodyRedirectWithTheWholeForm)
{
    // Status 307 requires the client to repeat the same method and body at the new address, unlike
    // redirects that may turn a POST into a GET.
    server.on("POST", QStringLiteral("/old/upload"), Response::redirect(307, "/api/file/upload"));
    // The server side judges the form: code 2000 comes back only if both parts arrived and the
    // second still holds "v"; anything else gets code 1 and fails the check below.
    server.onHandler("POST", QStringLiteral("/api/file/upload"), [](const Request &r) {
        const QList<FormPart> parts = parseMultipart(r);
        return Response::json(parts.size() == 2 && parts[1].body == "v" ? kStored : QByteArray(R"({"code":1})"));
    });
    MultipartForm form;
    // A quote in a name must not end the part's header value (line breaks are refused before sending).
    form.append(MultipartField::file(
        QStringLiteral("file"), QByteArray("abc"), QStringLiteral("a\"b.txt"), QStringLiteral("text/plain")));
    form.append(MultipartField::text(QStringLiteral("k"), QStringLiteral("v")));
    PostArgs<Json> args;
    const HttpResponse<Json> response
        = runTask(HttpUtils::instance().postMultipart<Json>(QStringLiteral("/old/upload"), form, args));
    EXPECT_EQ(response.statusCode, 200);
    ASSERT_TRUE(response.data);
    EXPECT_EQ((*response.data)["code"], 2000);
    // `uploads` sees only the final path, so this is the request sent after the redirect. If there
    // is none, value(0) gives a default request and the size check fails without an invalid
    // access.
    const QList<FormPart> parts = parseMultipart(uploads().value(0));
    ASSERT_EQ(parts.size(), 2);
    // The quote travels percent-encoded: a"b.txt is sent as a%22b.txt, which keeps the quoted file
    // name in one piece.
    EXPECT_EQ(parts[0].fileName, QStringLiteral("a%22b.txt"));
    EXPECT_EQ(parts[0].body, "abc");
}

} // namespace
