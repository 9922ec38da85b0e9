/*
 * Turns Russian or Chinese text into speech through the text-to-speech server's HTTP interface.
 * downloadAudio first asks getAudioUrl for the address of the generated audio, then fetches it and
 * saves it as a cache file; getAudioStream receives the bytes directly and writes nothing to disk.
 * Both routes build their request in _requestBody, which picks the voice and reads volume and
 * pitch from the preferences. Failures are logged and come back as nullopt, so callers need no
 * exception handling for a failed request.
 */
#include "global/services/tts/edge_tts_v2_downloader.h"

#include "base/outside_json.h"

#include "base/http_utils.h"
#include "config/server_config.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_preferences.h"
#include "global/services/tts/tts_time_limit.h"
#include "global/services/tts/tts_url.h"
#include "global/services/tts/tts_voice_format.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

namespace {
const QString kRuFemale = QStringLiteral("ru-RU-SvetlanaNeural");
const QString kRuMale = QStringLiteral("ru-RU-DmitryNeural");
const QString kZhFemale = QStringLiteral("zh-CN-XiaoxiaoNeural");
const QString kZhMale = QStringLiteral("zh-CN-YunxiNeural");

qint64 edgeTtsV2DownloaderNowMs()
{
    return fw::Clock::instance().nowMs();
}

// Time elapsed since the given clock reading, for the log lines.
QString ms(qint64 since)
{
    return QString::number(edgeTtsV2DownloaderNowMs() - since) + QStringLiteral("ms");
}

/// "male" or "男" in the voice hint; "female" (and "Female") is not a male hint.
bool hintsMale(const QString &voice)
{
    if (voice.contains(QStringLiteral("男")))
        return true;
    // Checks each "male" in turn, since a hint may hold both words. In "female, male" the match at
    // 2 follows "fe" and is skipped, the search goes on from 6, and the match at 8 counts.
    qsizetype at = voice.indexOf(QLatin1String("male"));
    while (at >= 0) {
        const bool female = at >= 2 && voice.mid(at - 2, 2).compare(QLatin1String("fe"), Qt::CaseInsensitive) == 0;
        if (!female)
            return true;
        at = voice.indexOf(QLatin1String("male"), at + 4);
    }
    return false;
}

QString cacheFolder()
{
    return fw::AppPaths::documentsDir() + QStringLiteral("/tts_cache");
}
} // namespace

QString EdgeTtsV2Downloader::baseAddress()
{
    QString origin = ServerConfig::ttsV2BaseUrl();
    // Removes all trailing slashes, so the result has exactly one before "api" however the origin
    // is configured.
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin + QStringLiteral("/api/v1");
}

void EdgeTtsV2Downloader::_log(const QString &message)
{
    LogUtils::printLog(QStringLiteral("EdgeTtsV2Downloader"), message);
}

// Returns a full voice name for the language, or nullopt for languages other than Russian and
// Chinese. The language is matched by prefix without regard to case, so "ru", "RU" and "ru-RU" are
// equal.
std::optional<QString> EdgeTtsV2Downloader::getVoice(const QString &language, const QString &voice)
{
    const QString lang = language.toLower();
    // A hyphen marks a full voice name, which is kept only if it belongs to the language. With
    // language "zh", "ru-RU-DmitryNeural" is rejected, carries no male hint and ends as the female
    // Chinese voice.
    if (!voice.isEmpty() && voice.contains(QLatin1Char('-'))) {
        const QString v = voice.toLower();
        if ((lang.startsWith(QLatin1String("ru")) && v.contains(QLatin1String("ru-ru")))
            || (lang.startsWith(QLatin1String("zh")) && v.contains(QLatin1String("zh-cn"))))
            return voice;
        _log(QStringLiteral("语音 ") + voice + QStringLiteral(" 与语言 ") + language + QStringLiteral(" 不匹配，根据语言重新选择"));
    }
    // The voice is now just a hint of gender; an empty or unclear one gives the female voice.
    if (lang.startsWith(QLatin1String("ru")))
        return hintsMale(voice) ? kRuMale : kRuFemale;
    if (lang.startsWith(QLatin1String("zh")))
        return hintsMale(voice) ? kZhMale : kZhFemale;
    return std::nullopt;
}

std::optional<Json> EdgeTtsV2Downloader::_requestBody(const QString &text, const QString &language,
                                                      const QString &voice, double rate)
{
    // QString counts UTF-16 units, so an emoji outside the basic plane counts as two. A text of
    // exactly the limit is accepted.
    if (text.size() > maxTextLength) {
        _log(QStringLiteral("Edge TTS V2: 文本长度超过5000字符限制"));
        return std::nullopt;
    }
    const std::optional<QString> chosen = getVoice(language, voice);
    if (!chosen) {
        _log(QStringLiteral("Edge TTS V2: 不支持的语言: ") + language);
        return std::nullopt;
    }
    Json body = Json::object();
    body["text"] = toStdString(text);
    body["voice"] = toStdString(*chosen);
    // The rate depends on the text and language as well as on the requested number, while volume
    // and pitch are read from the preferences for each request.
    body["rate"] = toStdString(ttsformat::edgeV2RateText(text, language, rate));
    body["volume"] = toStdString(ttsformat::volumeText(ttsprefs::volume()));
    body["pitch"] = toStdString(ttsformat::pitchText(ttsprefs::pitch()));
    return body;
}

// Takes the response by value so its data can be moved out. Parsed data is preferred, then the raw
// body is tried.
Json EdgeTtsV2Downloader::_decodeJsonMap(HttpResponse<Json> response)
{
    if (response.data && response.data->is_object())
        return std::move(*response.data);
    if (!response.body.isEmpty()) {
        const Json parsed
            = parseOutsideJson(std::string_view(response.body.constData(), std::size_t(response.body.size())));
        if (parsed.is_object())
            return parsed;
    }
    // An empty object stands for an unusable answer; the caller then finds no "code" in it and
    // reports a failed generation.
    return Json::object();
}

// The strings are taken by value because the coroutine suspends, and references to the caller's
// strings might not outlive that.
QCoro::Task<std::optional<QString>> EdgeTtsV2Downloader::getAudioUrl(QString text, QString language, QString voice,
                                                                     double rate)
{
    const qint64 start = edgeTtsV2DownloaderNowMs();
    _log(QStringLiteral("[性能追踪] getAudioUrl() 开始 - 时间戳: ") + QString::number(start));
    QString failure;
    try {
        const std::optional<Json> body = _requestBody(text, language, voice, rate);
        if (!body)
            co_return std::nullopt;
        PostArgs<Json> args;
        args.contentType = QStringLiteral("application/json");
        args.options = RequestOptions{baseAddress(), false};
        QCoro::Task<HttpResponse<Json>> call =
            HttpUtils::instance().post<Json>(QStringLiteral("/tts/generate"), *body, std::move(args));
        // The limit covers the whole call; what the wait throws is caught below and becomes a
        // logged nullopt.
        QCoro::Task<HttpResponse<Json>> limited = tts::withTimeLimit(std::move(call), timeLimitMs);
        HttpResponse<Json> response = co_await std::move(limited);
        const QString status = response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null");
        _log(QStringLiteral("[性能追踪] 网络请求耗时: ") + ms(start) + QStringLiteral(", HTTP状态码: ") + status);
        // statusCode is optional, and an empty one never equals 200, so a request that got no
        // status is handled as a failure too.
        if (response.statusCode != 200) {
            _log(QStringLiteral("Edge TTS V2 请求失败: HTTP ") + status);
            co_return std::nullopt;
        }
        // A large answer is read, and freed, beside the UI; what it throws comes back here.
        auto reading = HttpUtils::readBesideUi<std::optional<QString>>(
            std::move(response), [](HttpResponse<Json> received) -> std::optional<QString> {
                // The lambda captures nothing and works on the response moved into it, so it
                // shares no data with the suspended coroutine.
                const Json answer = _decodeJsonMap(std::move(received));
                // HTTP 200 only says that the server answered; the result of the generation is in
                // the answer's own "code". Comparing as double accepts both 200 and 200.0.
                const Json *code = jsonread::member(answer, "code");
                if (!code || !code->is_number() || code->get<double>() != 200) {
                    _log(QStringLiteral("Edge TTS V2 生成失败: ")
                        + jsonread::asText(answer, "message").value_or(QStringLiteral("null")));
                    return std::nullopt;
                }
                // After a code of 200 a wrong shape is thrown and not returned, so the log below
                // names the field that did not fit.
                const Json *data = jsonread::member(answer, "data");
                if (!data || !data->is_object())
                    throw JsonDecodeError("data is not an object");
                const Json *audioUrl = jsonread::member(*data, "audio_url");
                if (!audioUrl || !audioUrl->is_string())
                    throw JsonDecodeError("data.audio_url is not a string");
                return toQString(audioUrl->get_ref<const std::string &>());
            });
        const std::optional<QString> read = co_await std::move(reading);
        if (!read)
            co_return std::nullopt;
        const QString url = *read;
        if (url.isEmpty()) {
            _log(QStringLiteral("Edge TTS V2: 返回的音频URL为空"));
            co_return std::nullopt;
        }
        // downloadAudio splits the address into origin, path and query, so it has to be complete
        // before it is returned.
        const QString absolute = ttsurl::join(baseAddress(), url);
        _log(QStringLiteral("[性能追踪] getAudioUrl() 总耗时: ") + ms(start) + QStringLiteral(", URL: ") + absolute);
        co_return absolute;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("Edge TTS V2 获取URL失败: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EdgeTtsV2Downloader::downloadAudio(QString text, QString language, QString voice,
                                                                       QString cacheKey, TtsEngineType engineType,
                                                                       double rate)
{
    // Another engine's request is declined without a log line or any network traffic.
    if (engineType != TtsEngineType::edgeTtsV2)
        co_return std::nullopt;
    QString failure;
    try {
        const qint64 start = edgeTtsV2DownloaderNowMs();
        QCoro::Task<std::optional<QString>> asking = getAudioUrl(text, language, voice, rate);
        const std::optional<QString> url = co_await std::move(asking);
        // getAudioUrl has already logged the reason, so nothing is added here.
        if (!url)
            co_return std::nullopt;
        const QUrl parsed(*url);
        // The origin comes from the audio address and not from baseAddress(), so the file may lie
        // on a different host than the interface.
        QCoro::Task<HttpResponse<QByteArray>> call = HttpUtils::instance().getBytes(
            ttsurl::pathOf(parsed), RequestOptions{ttsurl::originOf(parsed), false}, ttsurl::queryOf(parsed), timeLimitMs);
        const HttpResponse<QByteArray> response = co_await std::move(call);
        // Measured from the start of this method, so the figure includes the request for the
        // address.
        _log(QStringLiteral("[性能追踪] 下载音频耗时: ") + ms(start));
        if (response.statusCode == 200) {
            const QByteArray &bytes = response.body;
            // The body is checked before saving, from the cheapest test to the most specific.
            // Without these checks an error page sent with status 200 would be stored as an .mp3
            // file.
            if (bytes.isEmpty()) {
                _log(QStringLiteral("Edge TTS V2 音频下载失败: 响应体为空 (URL: ") + *url + QLatin1Char(')'));
                co_return std::nullopt;
            }
            if (bytes.size() < minAudioBytes) {
                _log(QStringLiteral("Edge TTS V2 音频下载失败: 文件大小异常 (%1 字节, URL: %2)").arg(bytes.size()).arg(*url));
                co_return std::nullopt;
            }
            if (!TtsCacheManager::looksLikeAudio(bytes)) {
                _log(QStringLiteral("Edge TTS V2 音频下载失败: 内容不是音频 (%1 字节, URL: %2)").arg(bytes.size()).arg(*url));
                co_return std::nullopt;
            }
            // The result is not tested here; if the folder cannot be made, opening the file below
            // fails and reports it.
            QDir().mkpath(cacheFolder());
            // The key becomes the file name unchanged, so it must hold only characters that a file
            // name allows. The same key leads to the same file, which a new download replaces.
            const QString path = cacheFolder() + QLatin1Char('/') + cacheKey + QStringLiteral(".mp3");
            // QSaveFile writes to a temporary file and renames it on commit, so a reader never
            // finds half an audio file under the final name.
            QSaveFile file(path);
            // The steps run in order and stop at the first failure. A short write counts as
            // failure, and without the commit the temporary file is discarded.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw std::runtime_error(("FileSystemException: " + file.errorString() + ", path = '" + path + "'").toStdString());
            co_return path;
        }
        const QString status = response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null");
        _log(QStringLiteral("Edge TTS V2 音频下载失败: HTTP ") + status);
        co_return std::nullopt;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("Edge TTS V2 下载失败: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> EdgeTtsV2Downloader::getAudioStream(QString text, QString language,
                                                                           QString voice, TtsEngineType engineType,
                                                                           double rate)
{
    if (engineType != TtsEngineType::edgeTtsV2)
        co_return std::nullopt;
    const qint64 start = edgeTtsV2DownloaderNowMs();
    _log(QStringLiteral("[性能追踪] getAudioStream() 开始 - 时间戳: ") + QString::number(start));
    QString failure;
    try {
        const std::optional<Json> body = _requestBody(text, language, voice, rate);
        if (!body)
            co_return std::nullopt;
        // Sends the same body as getAudioUrl but receives the audio itself, with no JSON answer to
        // unpack and no second request.
        QCoro::Task<HttpResponse<QByteArray>> call =
            HttpUtils::instance().postBytes(*body, RequestOptions{baseAddress(), false});
        const HttpResponse<QByteArray> response = co_await std::move(call);
        _log(QStringLiteral("[性能追踪] 流式接口网络请求耗时: ") + ms(start));
        if (response.statusCode == 200) {
            const QByteArray &bytes = response.body;
            _log(QStringLiteral("[性能追踪] getAudioStream() 总耗时: ") + ms(start));
            // The same three checks as in downloadAudio; a change to what counts as valid audio
            // has to be made in both places.
            if (bytes.isEmpty()) {
                _log(QStringLiteral("Edge TTS V2: 返回的音频流为空"));
                co_return std::nullopt;
            }
            if (bytes.size() < minAudioBytes) {
                _log(QStringLiteral("Edge TTS V2: 音频流大小异常 (%1 字节)").arg(bytes.size()));
                co_return std::nullopt;
            }
            if (!TtsCacheManager::looksLikeAudio(bytes)) {
                _log(QStringLiteral("Edge TTS V2: 音频流内容不是音频 (%1 字节)").arg(bytes.size()));
                co_return std::nullopt;
            }
            // QByteArray shares its data, so returning it copies no audio and the bytes outlive
            // the response.
            co_return bytes;
        }
        // "null" in the log means that the response carried no HTTP status at all.
        const QString status = response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null");
        _log(QStringLiteral("Edge TTS V2 流式接口请求失败: HTTP ") + status);
        co_return std::nullopt;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("Edge TTS V2 获取音频流失败: ") + failure);
    co_return std::nullopt;
}
