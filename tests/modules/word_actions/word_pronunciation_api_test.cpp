/*
 * Follows a pronunciation recording from JSON to the answers of the API. The model tests fix which
 * keys are read and when a record is rejected, and the decoder tests show how differently shaped
 * answers become one envelope. The API tests then send real requests to the fake server and
 * compare both the request and the response. A wrongly typed record makes the model throw, and the
 * API turns such an exception into a failed response instead of passing it on.
 */
#include "pronunciation_fixture.h"

#include <QFile>

namespace {

using pronunciationtest::envelope;
using pronunciationtest::record;
using pronunciationtest::Response;

// The text has to be valid JSON, so that an exception in a test comes from the model and not from
// the parser.
WordPronunciationModel pronunciationDecoded(const char *json)
{
    return WordPronunciationModel::fromJson(Json::parse(json));
}

// A name or id in the nested "user" is used when the record has none of its own, while the
// record's own "userNickname" wins over the nested one. Missing word ids and audio addresses
// become empty strings.
TEST(WordPronunciationModelTest, ReadsEveryKeySpellingAndTheNestedUser)
{
    const WordPronunciationModel nested
        = pronunciationDecoded(R"({"id":7,"user":{"nickname":"Маша","id":"u9","avatar":"a.png"}})");
    EXPECT_EQ(nested.nickname, QStringLiteral("Маша"));
    EXPECT_EQ(nested.userId, QStringLiteral("u9"));
    EXPECT_EQ(nested.avatar, QStringLiteral("a.png"));
    EXPECT_EQ(nested.wordId, QString());
    EXPECT_EQ(nested.audioUrl, QString());
    EXPECT_EQ(nested.displayName(), QStringLiteral("Маша"));

    // "userNickname" fills both the nickname and the username.
    const WordPronunciationModel own = pronunciationDecoded(R"({"userNickname":"Petya","user":{"nickname":"x"}})");
    EXPECT_EQ(own.nickname, QStringLiteral("Petya"));
    EXPECT_EQ(own.username, QStringLiteral("Petya"));

    // The null "uploadTime" does not hide the "upload_time" beside it: null counts as missing, and
    // the other spelling is tried.
    const WordPronunciationModel snake = pronunciationDecoded(
        R"({"word_id":"w","audio_url":"/a.mp3","user_id":"u1","is_mine":true,"is_approved":false,"word":"дом",
            "uploadTime":null,"upload_time":"2026-03-04T05:06:07"})");
    EXPECT_EQ(snake.wordId, QStringLiteral("w"));
    EXPECT_EQ(snake.audioUrl, QStringLiteral("/a.mp3"));
    EXPECT_EQ(snake.userId, QStringLiteral("u1"));
    EXPECT_EQ(snake.isMine, true);
    EXPECT_EQ(snake.isApproved, false);
    EXPECT_EQ(snake.wordText, QStringLiteral("дом"));
    ASSERT_TRUE(snake.uploadTime);
    EXPECT_EQ(snake.uploadTime->toString(QStringLiteral("MM-dd HH:mm")), QStringLiteral("03-04 05:06"));

    // A text that is not a date only leaves the time unset. The record itself still decodes,
    // unlike one with a value of the wrong type.
    EXPECT_FALSE(pronunciationDecoded(R"({"uploadTime":"yesterday"})").uploadTime);
}

// The nickname comes first, then the username, then a fixed text for anonymous users. An empty
// string counts as missing at each step.
TEST(WordPronunciationModelTest, DisplayNameSkipsBlankNames)
{
    struct Case {
        const char *json;
        const char *name;
    } cases[] = {
        { R"({"nickname":"","username":"ivan"})", "ivan" },
        { R"({"nickname":"Ваня","username":"ivan"})", "Ваня" },
        { R"({"nickname":"","username":""})", "匿名用户" },
        { R"({})", "匿名用户" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(pronunciationDecoded(c.json).displayName(), QString::fromUtf8(c.name)) << c.json;
}

// One bad field rejects the whole record, also when it sits in the nested user. Numbers in quotes
// and fractions are not converted.
TEST(WordPronunciationModelTest, WronglyTypedValuesMakeTheRecordUndecodable)
{
    for (const char *json : { R"({"id":"7"})", R"({"nickname":5})", R"({"isMine":"yes"})", R"({"duration":2.5})",
             R"({"user":{"nickname":1}})", R"([1])" }) {
        EXPECT_THROW(pronunciationDecoded(json), JsonDecodeError) << json;
    }
}

TEST(WordPronunciationModelTest, WritesOnlyWhatIsSetAndCopiesWithChanges)
{
    const WordPronunciationModel bare = pronunciationDecoded("{}");
    // The two plain strings are written even when empty, while unset optional fields leave no key
    // behind.
    EXPECT_EQ(bare.toJson().dump(), R"({"wordId":"","audioUrl":""})");
    const WordPronunciationModel full = pronunciationDecoded(record(3).dump().c_str());
    EXPECT_EQ(WordPronunciationModel::fromJson(full.toJson()), full);

    // The arguments go by position, and an unset one keeps the old value. The second is the
    // nickname and the fourth `isMine`.
    const WordPronunciationModel copy = full.copyWith(std::nullopt, QStringLiteral("Me"), std::nullopt, true);
    EXPECT_EQ(copy.nickname, QStringLiteral("Me"));
    EXPECT_EQ(copy.isMine, true);
    EXPECT_EQ(copy.avatar, full.avatar);
    EXPECT_EQ(copy.id, full.id);
}

// What decoder A (the two word queries) and decoder B (the whole own list) make of each answer.
TEST(WordPronunciationDecoderTest, TableOfAnswers)
{
    // A bare array counts as success with code 2000 and a default message. A missing body or an
    // unusable shape gets code -1 with a message made on the client. The record count separates an
    // empty list (0) from no list at all (-1), which the loop checks in different ways.
    struct Case {
        const char *body; // nullptr: no body
        bool success;
        const char *message;
        double code;
        int records; // -1: no list at all
        bool forQuery;
    } cases[] = {
        { nullptr, false, "数据为空", -1, 0, true },
        { nullptr, false, "数据为空", -1, 0, false },
        { R"([{"id":1},{"id":2}])", true, "查询成功", 2000, 2, true },
        { R"([{"id":1}])", true, "查询成功", 2000, 1, false },
        { R"({"code":2000,"data":[{"id":1}]})", true, "查询成功", 2000, 1, true },
        { R"({"success":false,"code":4000,"message":"no","data":[]})", false, "no", 4000, 0, true },
        { R"({"code":2000,"message":"ok","data":null})", true, "ok", 2000, 0, true },
        { R"({"code":2000,"data":"text"})", false, "数据格式错误", -1, 0, true },
        { R"("text")", false, "数据格式错误", -1, 0, true },
        { R"(12)", false, "数据格式错误", -1, 0, false },
        // A "data" object: its "list" (or "pronunciations") is read, and so is a nested "data".
        { R"({"success":true,"code":2000,"message":"ok","data":{"list":[{"id":1},{"id":2}]}})", true, "ok", 2000, 2,
            true },
        { R"({"success":true,"code":2000,"message":"ok","data":{"pronunciations":[{"id":4}]}})", true, "ok", 2000, 1,
            true },
        { R"({"success":true,"code":2000,"message":"ok","data":{"data":{"list":[{"id":1}]}}})", true, "ok", 2000, 1,
            true },
        { R"({"success":true,"code":2000,"message":"ok","data":{"total":0}})", true, "ok", 2000, 0, true },
        { R"({"success":true,"code":2000,"message":"ok","data":{"list":[{"id":1}]}})", true, "ok", 2000, 1, false },
        { R"({"success":true,"code":2000,"message":"ok","list":[{"id":1}]})", true, "ok", 2000, 1, false },
        // A bad record inside the envelope reading is logged: the caller sees no list.
        { R"({"success":true,"code":2000,"message":"ok","data":{"list":[{"id":"x"}]}})", true, "ok", 2000, -1, true },
        { R"({"success":true,"code":2000,"message":"ok","data":{"list":[7]}})", true, "ok", 2000, -1, false },
    };
    for (const Case &c : cases) {
        // `body` below points into this value, so it has to live until the decoder has returned.
        const std::optional<Json> parsed = c.body ? std::optional<Json>(Json::parse(c.body)) : std::nullopt;
        const Json *body = parsed ? &*parsed : nullptr;
        const PronunciationListEnvelope e
            = c.forQuery ? WordPronunciationApi::decodeQueryList(body) : WordPronunciationApi::decodeMyList(body);
        // Some answers run through both decoders, so the label also names the one that failed.
        const QString where = QString::fromUtf8(c.body ? c.body : "<none>") + (c.forQuery ? " A" : " B");
        EXPECT_EQ(e.success, c.success) << where.toStdString();
        EXPECT_EQ(e.message, QString::fromUtf8(c.message)) << where.toStdString();
        EXPECT_EQ(e.code, c.code) << where.toStdString();
        if (c.records < 0)
            EXPECT_FALSE(e.data) << where.toStdString();
        else {
            ASSERT_TRUE(e.data) << where.toStdString();
            EXPECT_EQ(e.data->pronunciations.size(), c.records) << where.toStdString();
        }
    }
}

// In a bare array, or in a "data" array for decoder A, a bad record throws out of the decoder.
// Inside a "data" object it ends in a missing list, as the table above shows.
TEST(WordPronunciationDecoderTest, BadRecordInABareListThrows)
{
    const Json bare = Json::parse(R"([{"id":1},{"id":"2"}])");
    EXPECT_THROW(WordPronunciationApi::decodeQueryList(&bare), JsonDecodeError);
    EXPECT_THROW(WordPronunciationApi::decodeMyList(&bare), JsonDecodeError);
    const Json listed = Json::parse(R"({"code":2000,"data":[{"isMine":1}]})");
    EXPECT_THROW(WordPronunciationApi::decodeQueryList(&listed), JsonDecodeError);
}

class WordPronunciationApiTest : public pronunciationtest::PronunciationFixture {
protected:
    // Creates a file of exactly the given size below the test's own home folder.
    QString fileOf(const QString &name, qint64 size)
    {
        const QString path = home + QStringLiteral("/") + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Setting the length is enough, since these tests look at the name and size of the file
        // and not at its sound.
        f.resize(size);
        return path;
    }
    // The word id contains "+" and "&", which have a meaning of their own in a query, so every
    // upload also passes through the encoding.
    PronunciationHintHttpResponse upload(
        const QString &path, std::optional<qint64> duration = std::nullopt, std::function<void(int)> progress = {})
    {
        return runTask(WordPronunciationApi::instance().uploadPronunciation(
            path, duration, std::move(progress), QStringLiteral("word+id&x")));
    }
};

// 10 × 1024 × 1024 is 10485760 bytes. A file of that size is still sent, and one byte more is
// refused.
TEST_F(WordPronunciationApiTest, UploadSizeLimitIsTenMebibytes)
{
    server->on("POST", WordPronunciationApi::uploadPath, Response::json(envelope(Json())));
    const PronunciationHintHttpResponse fits = upload(fileOf(QStringLiteral("ok.m4a"), 10485760));
    EXPECT_EQ(fits.statusCode, 200);
    ASSERT_EQ(count(WordPronunciationApi::uploadPath), 1);
    // The multipart headers and boundaries come on top of the file, so the body is larger than the
    // file alone.
    EXPECT_GT(server->requests().last().body.size(), 10485760);

    const PronunciationHintHttpResponse big = upload(fileOf(QStringLiteral("big.m4a"), 10485761));
    EXPECT_EQ(big.statusCode, 2201);
    EXPECT_EQ(big.statusMessage, QStringLiteral("文件过大"));
    ASSERT_TRUE(big.data);
    EXPECT_EQ(big.data->message, QStringLiteral("文件大小不能超过10MB"));
    EXPECT_EQ(big.data->code, 2201);
    EXPECT_EQ(big.data->success, false);
    // The count is still 1: the large file was refused on the client and nothing was sent.
    EXPECT_EQ(count(WordPronunciationApi::uploadPath), 1);
}

// Only the last extension counts, and its case does not matter: "X.MP3" is accepted, while
// "e.mp3.exe" is judged as exe. A name without an extension is refused as well.
TEST_F(WordPronunciationApiTest, UploadTypesByExtension)
{
    server->on("POST", WordPronunciationApi::uploadPath, Response::json(envelope(Json())));
    struct Case {
        const char *name;
        int status;
        const char *mime; // of the file part, when sent
    } cases[] = {
        { "X.MP3", 200, "audio/mpeg" },
        { "a.wav", 200, "audio/wav" },
        { "b.m4a", 200, "audio/mp4" },
        { "c.aac", 200, "audio/aac" },
        { "d.ogg", 200, "audio/ogg" },
        { "x.flac", 2202, nullptr },
        { "recording", 2202, nullptr },
        { "e.mp3.exe", 2202, nullptr },
    };
    for (const Case &c : cases) {
        // The server's counter runs on across the cases, so each one compares with the count just
        // before its own upload.
        const int before = count(WordPronunciationApi::uploadPath);
        const PronunciationHintHttpResponse r = upload(fileOf(QString::fromUtf8(c.name), 16));
        EXPECT_EQ(r.statusCode, c.status) << c.name;
        if (!c.mime) {
            EXPECT_EQ(r.statusMessage, QStringLiteral("不支持的文件类型")) << c.name;
            EXPECT_EQ(r.data->message, QStringLiteral("仅支持 MP3、WAV、M4A、AAC、OGG 格式")) << c.name;
            EXPECT_EQ(count(WordPronunciationApi::uploadPath), before) << c.name;
            continue;
        }
        ASSERT_EQ(count(WordPronunciationApi::uploadPath), before + 1) << c.name;
        const QByteArray body = server->requests().last().body;
        // The file name is sent as it is, so "X.MP3" keeps its capitals although the type was
        // found regardless of case.
        EXPECT_TRUE(body.contains("name=\"file\"; filename=\"" + QByteArray(c.name) + "\"")) << c.name;
        EXPECT_TRUE(body.contains("Content-Type: " + QByteArray(c.mime))) << c.name;
    }
}

TEST_F(WordPronunciationApiTest, UploadQueryIsEncodedAndDurationOptional)
{
    server->on("POST", WordPronunciationApi::uploadPath, Response::json(envelope(Json())));
    QList<int> percentages;
    upload(fileOf(QStringLiteral("a.m4a"), 64 * 1024), 4, [&](int p) { percentages.append(p); });
    const testsupport::Request withDuration = server->requests().last();
    EXPECT_EQ(withDuration.path, WordPronunciationApi::uploadPath);
    // The raw query is compared because a decoded one would hide the encoding. A bare "+" could be
    // read as a space, and a bare "&" would end the word id early.
    EXPECT_EQ(withDuration.rawQuery, QStringLiteral("wordId=word%2Bid%26x&duration=4"));
    ASSERT_FALSE(percentages.isEmpty());
    EXPECT_EQ(percentages.last(), 100);
    // Progress may repeat a value but never falls back, and the last report is 100.
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));

    // Without a duration the parameter is left out altogether and not sent empty.
    upload(fileOf(QStringLiteral("b.m4a"), 8));
    EXPECT_EQ(server->requests().last().rawQuery, QStringLiteral("wordId=word%2Bid%26x"));
}

// A file that cannot be read is reported through the response, with its own code 2200 and not as
// an exception.
TEST_F(WordPronunciationApiTest, MissingFileIsAFailureWithoutRequest)
{
    const PronunciationHintHttpResponse r = upload(home + QStringLiteral("/gone.m4a"));
    EXPECT_EQ(r.statusCode, 2200);
    EXPECT_EQ(r.statusMessage, QStringLiteral("上传失败"));
    ASSERT_TRUE(r.data);
    EXPECT_TRUE(r.data->message->contains(QStringLiteral("无法读取录音文件")));
    // Called without arguments, this counts every request, so no other path was contacted either.
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(WordPronunciationApiTest, QueriesSendTheirBodyAndFailSoftly)
{
    server->on(
        "POST", WordPronunciationApi::wordQueryPath, Response::json(envelope(Json::array({ record(1), record(2) }))));
    // The id of the wrong type sits in a bare array, the shape in which the decoder throws, so
    // this answer tests how the API catches it.
    server->on("POST", WordPronunciationApi::myQueryPath, Response::json(R"([{"id":"bad"}])"));
    server->on("POST", WordPronunciationApi::myListPath, Response::json(envelope(Json{ { "list", { record(5) } } })));
    server->on("POST", WordPronunciationApi::deletePath, Response::json(R"({"code":2000,"message":"已删除"})"));

    const PronunciationListHttpResponse all
        = runTask(WordPronunciationApi::instance().getWordPronunciations(pronunciationtest::kWordA, 2));
    EXPECT_EQ(all.statusCode, 200);
    EXPECT_EQ(all.data->data->pronunciations.size(), 2);
    // The caller passes only the word and the page. The page size of 20 is added by the API.
    EXPECT_EQ(pronunciationtest::bodyOf(server->requests().last()),
        Json::parse(R"({"wordId":"0123456789abcdef01234567","page":2,"pageSize":20})"));

    const PronunciationListHttpResponse bad
        = runTask(WordPronunciationApi::instance().getMyPronunciations(pronunciationtest::kWordA, 1));
    // The server answered with 200, so the 500 is made on the client from the decoding error. The
    // list is present but empty, so a caller can read it without a special case.
    EXPECT_EQ(bad.statusCode, 500);
    EXPECT_EQ(bad.data->code, 500);
    EXPECT_EQ(bad.data->success, false);
    EXPECT_TRUE(bad.data->data->pronunciations.isEmpty());

    const PronunciationListHttpResponse mine = runTask(WordPronunciationApi::instance().getMyAllPronunciations());
    EXPECT_EQ(mine.data->data->pronunciations.size(), 1);
    // The request for the whole own list carries no word or page, so its body is empty.
    EXPECT_TRUE(server->requests().last().body.isEmpty());

    const PronunciationDeleteHttpResponse deleted = runTask(WordPronunciationApi::instance().deletePronunciation(9));
    EXPECT_EQ(deleted.data->message, QStringLiteral("已删除"));
    EXPECT_EQ(pronunciationtest::bodyOf(server->requests().last()), Json::parse(R"({"pronunciationId":9})"));

    // A new answer for the same path replaces the one above. The code is now a string, which the
    // decoder rejects.
    server->on("POST", WordPronunciationApi::deletePath, Response::json(R"({"code":"2000"})"));
    const PronunciationDeleteHttpResponse refused = runTask(WordPronunciationApi::instance().deletePronunciation(9));
    EXPECT_EQ(refused.statusCode, 500);
    EXPECT_EQ(refused.statusMessage, QStringLiteral("删除失败"));
    // Unlike the failed query above, a failed delete does not put 500 into the inner code, so
    // callers have to read the status code.
    EXPECT_FALSE(refused.data->code);
    EXPECT_FALSE(refused.data->success);
}

} // namespace
