/*
 * Sends recordings of a word to the server, lists them and deletes them, and turns replies into
 * typed envelopes. Each request is a coroutine that builds a body or form, hands HttpUtils a
 * decoder and awaits the reply. An exception thrown while the request is built or awaited is
 * stored, logged and returned as an ordinary failure response, so callers check the response
 * rather than catch. The two list decoders accept several JSON shapes and give back one envelope
 * type. Uploads are checked for size and extension before the file is opened.
 */
#include "modules/word_actions/word_pronunciation_api.h"

#include "base/failure_text.h"
#include "base/http_utils.h"
#include "utils/log_utils.h"
#include "utils/mime_type_utils.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

const QString kPronunciationApiTag = QStringLiteral("WordPronunciationApi");

// Gives a local failure the same shape as a server reply, so callers need one path for both.
template <class T> HttpResponse<T> pronunciationFailure(int status, QString statusText, T envelope)
{
    HttpResponse<T> r;
    r.statusCode = status;
    r.statusMessage = std::move(statusText);
    r.data = std::move(envelope);
    return r;
}

// The list is filled in even for failures, where it is empty, so a reader of `data` finds a list
// in both cases.
PronunciationListEnvelope pronunciationListEnvelope(
    bool success, QString message, double code, QList<WordPronunciationModel> records = {})
{
    PronunciationListEnvelope e;
    e.success = success;
    e.message = std::move(message);
    e.code = code;
    e.data = WordPronunciationListResponse{ std::move(records) };
    return e;
}

// Passes the bare array to the response's own decoder, so records are parsed in one place whatever
// shape the body had.
QList<WordPronunciationModel> pronunciationArray(const Json &array)
{
    return WordPronunciationListResponse::fromJson(array).pronunciations;
}

// A member of a loosely typed envelope, or its default when absent or of another type.
template <class T> T pronunciationMemberOr(const Json &obj, const char *key, T fallback)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        return fallback;
    // Only a decode error falls back to the default; other exceptions go on to the caller of the
    // decoder.
    try {
        return jsonread::as<T>(*v, key);
    } catch (const JsonDecodeError &) {
        return fallback;
    }
}

// An exception_ptr can't be inspected directly, so it is rethrown here to reach its text. Anything
// not derived from std::exception gets a fixed text.
QString pronunciationErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

WordPronunciationApi &WordPronunciationApi::instance()
{
    static WordPronunciationApi api;
    return api;
}

// Tests the shapes from the barest to the fullest. `[...]` becomes a success with code 2000, and
// `{"data":[...]}` keeps the body's own success, message and code where they are readable.
// `{"data":"x"}` is a format error with code -1.
PronunciationListEnvelope WordPronunciationApi::decodeQueryList(const Json *body)
{
    if (!body || body->is_null())
        return pronunciationListEnvelope(false, QStringLiteral("数据为空"), -1);
    if (body->is_array())
        return pronunciationListEnvelope(true, QStringLiteral("查询成功"), 2000, pronunciationArray(*body));
    if (!body->is_object())
        return pronunciationListEnvelope(false, QStringLiteral("数据格式错误"), -1);
    const Json *data = jsonread::member(*body, "data");
    const auto withDefaults = [body](QList<WordPronunciationModel> records) {
        return pronunciationListEnvelope(pronunciationMemberOr<bool>(*body, "success", true),
            pronunciationMemberOr<QString>(*body, "message", QStringLiteral("查询成功")),
            pronunciationMemberOr<double>(*body, "code", 2000), std::move(records));
    };
    // An object without `data` counts as an empty list, and as a success unless the body says
    // otherwise.
    if (!data)
        return withDefaults({});
    if (data->is_array())
        return withDefaults(pronunciationArray(*data));
    // The whole body goes in, not `data`, because the envelope decoder reads the outer members
    // too.
    if (data->is_object())
        return PronunciationListEnvelope::object(body, &WordPronunciationListResponse::fromJson);
    return pronunciationListEnvelope(false, QStringLiteral("数据格式错误"), -1);
}

// Stricter than decodeQueryList: any object goes straight to the envelope decoder, without
// defaults for missing members.
PronunciationListEnvelope WordPronunciationApi::decodeMyList(const Json *body)
{
    if (!body || body->is_null())
        return pronunciationListEnvelope(false, QStringLiteral("数据为空"), -1);
    if (body->is_array())
        return pronunciationListEnvelope(true, QStringLiteral("查询成功"), 2000, pronunciationArray(*body));
    if (body->is_object())
        return PronunciationListEnvelope::object(body, &WordPronunciationListResponse::fromJson);
    return pronunciationListEnvelope(false, QStringLiteral("数据格式错误"), -1);
}

// The parameters are taken by value so that they live in the coroutine frame while the upload is
// suspended. Local failures come back as 2201 (too large), 2202 (extension) or 2200 (anything
// thrown while reading or sending).
QCoro::Task<PronunciationHintHttpResponse> WordPronunciationApi::uploadPronunciation(
    QString filePath, std::optional<qint64> duration, std::function<void(int)> onProgress, QString wordId)
{
    using Envelope = ApiResponse<Json>;
    // The same number serves as HTTP status and envelope code, so either tells the failures apart.
    const auto failed = [](int status, QString text, QString message) {
        Envelope e;
        e.success = false;
        e.message = std::move(message);
        e.code = status;
        return pronunciationFailure<Envelope>(status, std::move(text), std::move(e));
    };
    const QFileInfo info(filePath);
    // A file of exactly maxUploadBytes passes. A missing file has size 0 and passes too; it fails
    // later, when it is opened.
    if (info.size() > maxUploadBytes) {
        LogUtils::printLog(kPronunciationApiTag, QStringLiteral("文件过大: %1 字节").arg(info.size()));
        co_return failed(2201, QStringLiteral("文件过大"), QStringLiteral("文件大小不能超过10MB"));
    }
    const QString fileName = info.fileName();
    // Takes the part after the last dot, in lower case: "a.b.MP3" gives "mp3". A name without a
    // dot yields the whole name, so "recording" is refused below.
    const QString extension = fileName.section(QLatin1Char('.'), -1).toLower();
    static const QStringList allowed{ QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a"),
        QStringLiteral("aac"), QStringLiteral("ogg") };
    if (!allowed.contains(extension)) {
        LogUtils::printLog(
            kPronunciationApiTag, QStringLiteral("不支持的文件类型: %1").arg(extension), {}, LogLevel::warn);
        co_return failed(
            2202, QStringLiteral("不支持的文件类型"), QStringLiteral("仅支持 MP3、WAV、M4A、AAC、OGG 格式"));
    }
    std::exception_ptr error;
    PronunciationHintHttpResponse response;
    try {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("无法读取录音文件: %1").arg(file.errorString()).toStdString());
        // The whole file is read before anything is sent, so a read failure sends nothing.
        const QByteArray bytes = file.readAll();
        // readAll reports no error itself, so a short read shows only as a size that differs from
        // the one checked above.
        if (bytes.size() != info.size())
            throw std::runtime_error("录音文件读取不完整");
        const QString mime = MimeTypeUtils::getMimeTypeByPath(fileName, QStringLiteral("audio/mpeg"));
        MultipartForm form{ MultipartField::file(QStringLiteral("file"), bytes, fileName, mime) };
        PostArgs<Envelope> args;
        args.query = QueryParams{ { QStringLiteral("wordId"), wordId } };
        // The parameter is left out altogether when no duration is known.
        if (duration)
            args.query.append({ QStringLiteral("duration"), QString::number(*duration) });
        args.decoder = [](const Json *json) { return Envelope::hint(json); };
        if (onProgress) {
            args.uploadProgress = [onProgress](qint64 done, qint64 total) {
                // Without a positive total there is no percentage, and the callback isn't called.
                // The division rounds down, so 999 of 1000 bytes gives 99 and 100 appears only
                // once all bytes are counted.
                if (total > 0)
                    onProgress(int(qBound<qint64>(0, done * 100 / total, qint64(100))));
            };
        }
        QCoro::Task<PronunciationHintHttpResponse> sending
            = HttpUtils::instance().postMultipart<Envelope>(uploadPath, std::move(form), std::move(args));
        response = co_await std::move(sending);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Unlike the other requests, the exception's own text also becomes the message, so the
        // sentences thrown above reach the caller.
        const QString text = pronunciationErrorText(error);
        LogUtils::printLog(kPronunciationApiTag, QStringLiteral("上传发音失败: %1").arg(text), {}, LogLevel::error);
        co_return failed(2200, QStringLiteral("上传失败"), text);
    }
    // Status, envelope and code may each be absent, so each is tested before it is read.
    LogUtils::printLog(kPronunciationApiTag,
        QStringLiteral("上传发音: 状态码 %1, code %2, message %3")
            .arg(response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("无"))
            .arg(response.data && response.data->code ? QString::number(*response.data->code) : QStringLiteral("无"))
            .arg(response.data ? response.data->message.value_or(QString()) : QString()));
    co_return response;
}

// Shared by both paged lists, which differ only in their path.
QCoro::Task<PronunciationListHttpResponse> WordPronunciationApi::query(QString path, QString wordId, int page)
{
    std::exception_ptr error;
    PronunciationListHttpResponse response;
    try {
        Json body{ { "wordId", toStdString(wordId) }, { "page", page }, { "pageSize", pageSize } };
        PostArgs<PronunciationListEnvelope> args;
        args.decoder = &WordPronunciationApi::decodeQueryList;
        QCoro::Task<PronunciationListHttpResponse> call
            = HttpUtils::instance().post<PronunciationListEnvelope>(path, std::move(body), std::move(args));
        response = co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString text = pronunciationErrorText(error);
        LogUtils::printLog(kPronunciationApiTag, QStringLiteral("查询发音失败: %1").arg(text), {}, LogLevel::error);
        // The log gets the raw exception text, while the response carries the text from
        // FailureText.
        const QString shown = FailureText::forError(error);
        co_return pronunciationFailure(500, shown, pronunciationListEnvelope(false, shown, 500));
    }
    co_return response;
}

QCoro::Task<PronunciationListHttpResponse> WordPronunciationApi::getMyPronunciations(QString wordId, int page)
{
    // Not a coroutine itself: it returns query's task, whose frame owns the moved word id.
    return query(myQueryPath, std::move(wordId), page);
}

QCoro::Task<PronunciationListHttpResponse> WordPronunciationApi::getWordPronunciations(QString wordId, int page)
{
    return query(wordQueryPath, std::move(wordId), page);
}

QCoro::Task<PronunciationListHttpResponse> WordPronunciationApi::getMyAllPronunciations()
{
    std::exception_ptr error;
    PronunciationListHttpResponse response;
    try {
        PostArgs<PronunciationListEnvelope> args;
        args.decoder = &WordPronunciationApi::decodeMyList;
        // Sends a null JSON body, as this list takes neither a word nor a page.
        QCoro::Task<PronunciationListHttpResponse> call
            = HttpUtils::instance().post<PronunciationListEnvelope>(myListPath, Json(), std::move(args));
        response = co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString text = pronunciationErrorText(error);
        LogUtils::printLog(kPronunciationApiTag, QStringLiteral("查询我的发音失败: %1").arg(text), {}, LogLevel::error);
        const QString shown = FailureText::forError(error);
        co_return pronunciationFailure(500, shown, pronunciationListEnvelope(false, shown, 500));
    }
    co_return response;
}

QCoro::Task<PronunciationDeleteHttpResponse> WordPronunciationApi::deletePronunciation(qint64 pronunciationId)
{
    using Envelope = ApiResponse<QString>;
    std::exception_ptr error;
    PronunciationDeleteHttpResponse response;
    try {
        Json body{ { "pronunciationId", pronunciationId } };
        PostArgs<Envelope> args;
        args.decoder = [](const Json *json) { return Envelope::simple(json, QString()); };
        QCoro::Task<PronunciationDeleteHttpResponse> call
            = HttpUtils::instance().post<Envelope>(deletePath, std::move(body), std::move(args));
        response = co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString text = pronunciationErrorText(error);
        LogUtils::printLog(kPronunciationApiTag, QStringLiteral("删除发音失败: %1").arg(text), {}, LogLevel::error);
        Envelope e;
        e.message = FailureText::forError(error); // the learner reads the app's text
        // The status text is fixed here; the reason is in the envelope's message.
        co_return pronunciationFailure(500, QStringLiteral("删除失败"), std::move(e));
    }
    co_return response;
}
