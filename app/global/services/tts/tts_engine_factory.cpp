/*
 * Turns text into audio files in the speech cache folder and picks the voice and request settings
 * on the way. The first-generation and cloud paths both make two trips: a synthesis request whose
 * answer names an audio URL, then `_fetchAudioFile`, which downloads that URL, checks the bytes
 * and writes the file. That shared step may throw, and its two callers turn the error into a log
 * line and an empty result. The second-generation calls are handed to `EdgeTtsV2Downloader`
 * together with the current engine. Voice choice always ends in a listed or default name, or in
 * nothing for a language the first generation lacks.
 */
#include "global/services/tts/tts_engine_factory.h"

#include "base/outside_json.h"

#include "base/http_utils.h"
#include "config/api.h"
#include "config/server_config.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/tts/edge_tts_v2_downloader.h"
#include "global/services/tts/tts_api.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_preferences.h"
#include "global/services/tts/tts_settings_manager.h"
#include "global/services/tts/tts_time_limit.h"
#include "global/services/tts/tts_url.h"
#include "global/services/tts/tts_voice_format.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

namespace {
qint64 ttsEngineFactoryNowMs()
{
    return fw::Clock::instance().nowMs();
}

// An empty status, which an answer without an HTTP code leaves, is logged as "null" rather than as
// a number.
QString statusText(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

/// The answer's object, moved out of it (or parsed from its text); an empty one otherwise.
Json decodeJsonMap(HttpResponse<Json> response)
{
    // Takes the response by value so that the parsed object can be moved out instead of copied.
    // The body text is parsed only when `data` holds no object. Arrays, plain values and an empty
    // body all end as an empty object, so callers can look up members without checking the type
    // first.
    if (response.data && response.data->is_object())
        return std::move(*response.data);
    if (!response.body.isEmpty()) {
        const Json parsed
            = parseOutsideJson(std::string_view(response.body.constData(), std::size_t(response.body.size())));
        if (parsed.is_object())
            return parsed;
    }
    return Json::object();
}

/// The first-generation server's origin, without a trailing "/".
QString edgeOrigin()
{
    QString origin = ServerConfig::ttsBaseUrl();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}
} // namespace

TtsEngineFactory::TtsEngineFactory(HttpUtils *http, QObject *parent)
    : QObject(parent), m_http(http ? http : &HttpUtils::instance())
{
}

TtsEngineFactory::~TtsEngineFactory() = default;

TtsEngineFactory &TtsEngineFactory::to()
{
    return fw::Container::instance().find<TtsEngineFactory>();
}

void TtsEngineFactory::_log(const QString &message)
{
    LogUtils::printLog(QStringLiteral("TtsEngineFactory"), message);
}

QString TtsEngineFactory::cacheFolder()
{
    return fw::AppPaths::documentsDir() + QStringLiteral("/tts_cache");
}

QMap<QString, QStringList> TtsEngineFactory::getAvailableEdgeTtsVoices()
{
    return TtsSettingsManager::getAvailableEdgeTtsVoices();
}

std::optional<QString> TtsEngineFactory::getEdgeTtsVoice(const QString &language, const QString &voice)
{
    // Returns before the table is consulted, so a language added to the table alone stays
    // unsupported here.
    if (language != QLatin1String("ru") && language != QLatin1String("zh"))
        return std::nullopt;
    const QStringList names = getAvailableEdgeTtsVoices().value(language);
    // Both indexes used below, 0 for the female and 1 for the male name, need a list of at least
    // two.
    if (names.size() < 2)
        return std::nullopt;
    if (!voice.isEmpty() && names.contains(voice))
        return voice;
    // The hint is matched as a substring and regardless of language, so a voice chosen for one
    // language keeps its gender in the other: "ru" with a name containing "Yunxi" gives the male
    // "ru" voice. An empty or unknown hint gives the female one.
    const bool male = voice.contains(QLatin1String("Dmitry")) || voice.contains(QLatin1String("Yunxi"))
        || voice.contains(QStringLiteral("男声"));
    return male ? names.at(1) : names.at(0);
}

QString TtsEngineFactory::getQwenVoice(const QString &language, const QString &voice)
{
    const QMap<QString, QStringList> table = TtsSettingsManager::getAvailableQwenTtsVoices();
    const QStringList names = table.value(language);
    if (names.contains(voice))
        return voice;
    // The cloud voices speak every language: a known name stays for a language without a list.
    if (names.isEmpty()) {
        // Reached only when the language has no list, for which `value` gave an empty one. The
        // empty voice is excluded so that it can't be returned as a name.
        for (const QStringList &list : table) {
            if (!voice.isEmpty() && list.contains(voice))
                return voice;
        }
    }
    // The default is preferred over the list's first name whenever the language offers it.
    // `first()` is therefore reached only with a non-empty list, which it requires.
    if (names.isEmpty() || names.contains(TtsSettingsManager::defaultQwenVoice))
        return TtsSettingsManager::defaultQwenVoice;
    return names.first();
}

QString TtsEngineFactory::_mapLangToQwenLanguageType(const QString &language)
{
    static const QMap<QString, QString> types = {
        {QStringLiteral("ru"), QStringLiteral("Reroror")},  {QStringLiteral("zh"), QStringLiteral("Chinese")},
        {QStringLiteral("en"), QStringLiteral("English")},  {QStringLiteral("de"), QStringLiteral("German")},
        {QStringLiteral("it"), QStringLiteral("Italian")},  {QStringLiteral("pt"), QStringLiteral("Portuguese")},
        {QStringLiteral("es"), QStringLiteral("Spanish")},  {QStringLiteral("ja"), QStringLiteral("Japanese")},
        {QStringLiteral("ko"), QStringLiteral("Korean")},   {QStringLiteral("fr"), QStringLiteral("French")},
    };
    // A language outside the table, such as "pl", is sent as "Auto". Codes are matched exactly, so
    // "en-US" also gives "Auto".
    return types.value(language, QStringLiteral("Auto"));
}

// A static coroutine with its strings taken by value: the copies live in the coroutine frame,
// whereas references could dangle once it suspends. Refused content gives nothing, while a failed
// write throws, so callers need their own catch.
QCoro::Task<std::optional<QString>> TtsEngineFactory::_fetchAudioFile(HttpUtils *http, QString url, QString cacheKey,
                                                                       QString extension, QString label,
                                                                       qint64 limitMs)
{
    const QUrl parsed(url);
    QCoro::Task<HttpResponse<QByteArray>> call = http->getBytes(
        ttsurl::pathOf(parsed), RequestOptions{ttsurl::originOf(parsed), false}, ttsurl::queryOf(parsed), limitMs);
    const HttpResponse<QByteArray> response = co_await std::move(call);
    // `statusCode` is optional, and an empty one also differs from 200, so a request that got no
    // status ends here too.
    if (response.statusCode != 200) {
        _log(label + QStringLiteral(" 音频下载失败: HTTP ") + statusText(response.statusCode) + QStringLiteral(" (URL: ")
             + url + QLatin1Char(')'));
        co_return std::nullopt;
    }
    const QByteArray &bytes = response.body;
    if (bytes.isEmpty()) {
        _log(label + QStringLiteral("音频下载失败: 响应体为空 (URL: ") + url + QLatin1Char(')'));
        co_return std::nullopt;
    }
    // Short bodies are refused before their header is looked at: with a minimum of 100, 99 bytes
    // fail and 100 go on to the audio check.
    if (bytes.size() < minAudioBytes) {
        _log(label + QStringLiteral("音频下载失败: 文件大小异常 (%1 字节, URL: %2)").arg(bytes.size()).arg(url));
        co_return std::nullopt;
    }
    if (!TtsCacheManager::looksLikeAudio(bytes)) {
        _log(label + QStringLiteral("音频下载失败: 内容不是音频 (%1 字节, URL: %2)").arg(bytes.size()).arg(url));
        co_return std::nullopt;
    }
    const QString folder = cacheFolder();
    QDir().mkpath(folder);
    // Has the same "<folder>/<key>.<extension>" shape that `TtsCacheManager::filePathFor`
    // documents; the two must stay in step for the cache to find the file.
    const QString path = folder + QLatin1Char('/') + cacheKey + QLatin1Char('.') + extension;
    QSaveFile file(path);
    // `QSaveFile` writes to a temporary file and puts it in place only on `commit`, so a reader
    // never sees half a file and a failed write leaves an earlier one untouched. The order of the
    // tests matters: each step runs only if the one before succeeded. A folder that could not be
    // created shows up here as a failed `open`.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("FileSystemException: " + file.errorString() + ", path = '" + path + "'").toStdString());
    _log(label + QStringLiteral("下载完成: ") + path + QStringLiteral(" (%1 字节)").arg(bytes.size()));
    co_return path;
}

QCoro::Task<std::optional<QString>> TtsEngineFactory::downloadAudioFromEdgeTts(QString text, QString language,
                                                                               QString voice, QString cacheKey,
                                                                               double rate)
{
    if (currentEngine() != TtsEngineType::edgeTts && !preferEdge())
        co_return std::nullopt;
    // Copied to a local so that nothing after the first suspension reads a member: the later steps
    // use only locals, parameters and static functions. The `HttpUtils` object itself must still
    // outlive the download.
    HttpUtils *http = m_http;
    const std::optional<QString> chosen = getEdgeTtsVoice(language, voice);
    if (!chosen) {
        _log(QStringLiteral("不支持的语言: ") + language);
        co_return std::nullopt;
    }
    // Declared outside the `try` so that the text taken in the handler is still there for the log
    // line after it.
    QString failure;
    try {
        Json body = Json::object();
        body["text"] = toStdString(text);
        body["voice"] = toStdString(*chosen);
        body["rate"] = toStdString(ttsformat::edgeRateText(rate));
        body["volume"] = toStdString(ttsformat::volumeText(ttsprefs::volume()));
        body["pitch"] = toStdString(ttsformat::pitchText(ttsprefs::pitch()));
        body["quality"] = "fast";
        const QString origin = edgeOrigin();
        PostArgs<Json> args;
        args.contentType = QStringLiteral("application/json");
        args.options = RequestOptions{origin, false};
        QCoro::Task<HttpResponse<Json>> call = http->post<Json>(QStringLiteral("/api/tts"), body, std::move(args));
        // The limit covers the synthesis request alone. The audio download below gets the same
        // 30000 ms afresh, so the two together may take about 60 s.
        QCoro::Task<HttpResponse<Json>> limited = tts::withTimeLimit(std::move(call), edgeTimeLimitMs);
        HttpResponse<Json> response = co_await std::move(limited);
        // Read before `response` is moved into the reader below; the failure line at the end still
        // needs it.
        const std::optional<int> status = response.statusCode;
        // A large answer is read, and freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<std::optional<QString>>(
            std::move(response), [](HttpResponse<Json> received) -> std::optional<QString> {
                if (received.statusCode != 200)
                    return std::nullopt;
                const Json answer = decodeJsonMap(std::move(received));
                const Json *success = jsonread::member(answer, "success");
                const Json *data = jsonread::member(answer, "data");
                const Json *audioUrl = data && data->is_object() ? jsonread::member(*data, "audio_url") : nullptr;
                // Strict on types: `success` must be the boolean true, so 1 or "true" is refused,
                // and `audio_url` must be a non-empty string. The checks run left to right, so the
                // string is read only once its type is known.
                if (success && success->is_boolean() && success->get<bool>() && audioUrl && audioUrl->is_string()
                    && !audioUrl->get_ref<const std::string &>().empty())
                    return toQString(audioUrl->get_ref<const std::string &>());
                return std::nullopt;
            });
        const std::optional<QString> audioPath = co_await std::move(reading);
        if (audioPath) {
            const QString url = ttsurl::join(origin, *audioPath);
            QCoro::Task<std::optional<QString>> fetch =
                _fetchAudioFile(http, url, cacheKey, QStringLiteral("mp3"), QStringLiteral("Edge TTS"), edgeTimeLimitMs);
            const std::optional<QString> path = co_await std::move(fetch);
            if (path)
                co_return path;
        }
        // Reached for a refused answer and also for a failed audio download. In the second case
        // the status shown is that of the synthesis request, so it can read 200; `_fetchAudioFile`
        // has already logged the download's own reason.
        _log(QStringLiteral("Edge TTS请求失败: ") + statusText(status));
        co_return std::nullopt;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("Edge TTS下载失败: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TtsEngineFactory::downloadAudioFromQwenTts(QString text, QString language,
                                                                               QString voice, QString cacheKey)
{
    const qint64 start = ttsEngineFactoryNowMs();
    _log(QStringLiteral("[性能追踪] downloadAudioFromQwenTts() 开始 - 时间戳: ") + QString::number(start));
    // Kept as a local for the same reason as in the first-generation path: no member is read after
    // a suspension.
    HttpUtils *http = m_http;
    QString failure;
    try {
        TtsSynthesisRequest request;
        request.text = text;
        request.voice = getQwenVoice(language, voice);
        request.languageType = _mapLangToQwenLanguageType(language);
        request.forceRegenerate = false;
        _log(QStringLiteral("🔊 [TTS请求] 调用 TtsApi.synthesize - 文本: \"") + text
             + QStringLiteral("\" (%1字符), 语音: ").arg(text.size()) + request.voice);
        const qint64 apiStart = ttsEngineFactoryNowMs();
        QCoro::Task<std::optional<TtsSynthesisResponse>> call = TtsApi::synthesize(request);
        const std::optional<TtsSynthesisResponse> response = co_await std::move(call);
        // Three outcomes: "true" or "false" as the server reported it, and "unknown" when there is
        // no response or it leaves the flag out.
        const QString fromCache = response && response->fromCache
            ? (*response->fromCache ? QStringLiteral("true") : QStringLiteral("false"))
            : QStringLiteral("unknown");
        _log(QStringLiteral("[性能追踪] Qwen TTS API合成请求耗时: %1ms, fromCache: ")
                 .arg(ttsEngineFactoryNowMs() - apiStart)
            + fromCache);
        // The order guards the dereferences: first the response, then its optional URL, then the
        // URL's text.
        if (!response || !response->audioUrl || response->audioUrl->isEmpty()) {
            _log(QStringLiteral("Qwen TTS 合成失败: 后端返回空结果"));
            co_return std::nullopt;
        }
        const QString url = ttsurl::join(Api::baseUrl, *response->audioUrl);
        QCoro::Task<std::optional<QString>> fetch =
            _fetchAudioFile(http, url, cacheKey, QStringLiteral("wav"), QStringLiteral("Qwen TTS"), qwenDownloadLimitMs);
        const std::optional<QString> path = co_await std::move(fetch);
        // The total time is logged only for a finished file. An empty `path` is returned as it is,
        // its reason already logged by the fetch step.
        if (path)
            _log(QStringLiteral("[性能追踪] downloadAudioFromQwenTts() 总耗时: %1ms")
                     .arg(ttsEngineFactoryNowMs() - start));
        co_return path;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("Qwen TTS 下载失败: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TtsEngineFactory::downloadAudioFromEdgeTtsV2(QString text, QString language,
                                                                                 QString voice, QString cacheKey,
                                                                                 double rate)
{
    // Not a coroutine: the task is passed straight on, and the engine is read at the moment of the
    // call, so a later engine switch doesn't change the value handed over.
    return EdgeTtsV2Downloader::downloadAudio(std::move(text), std::move(language), std::move(voice),
                                              std::move(cacheKey), currentEngine(), rate);
}

QCoro::Task<std::optional<QByteArray>> TtsEngineFactory::getEdgeTtsV2AudioStream(QString text, QString language,
                                                                                 QString voice, double rate)
{
    return EdgeTtsV2Downloader::getAudioStream(std::move(text), std::move(language), std::move(voice),
                                               currentEngine(), rate);
}

QCoro::Task<bool> TtsEngineFactory::testEdgeTtsConnection()
{
    QString failure;
    try {
        GetArgs<Json> args;
        args.options = RequestOptions{edgeOrigin(), false};
        QCoro::Task<HttpResponse<Json>> call = m_http->get<Json>(QStringLiteral("/api/test"), std::move(args));
        QCoro::Task<HttpResponse<Json>> limited = tts::withTimeLimit(std::move(call), connectionTestLimitMs);
        HttpResponse<Json> response = co_await std::move(limited);
        // A missing or different status means no connection and gives false without a log line;
        // only exceptions reach the log below.
        if (response.statusCode != 200)
            co_return false;
        // A 200 alone is not enough: the answer must also carry `success` as the boolean true. An
        // unreadable body becomes an empty object and so counts as false.
        auto reading = HttpUtils::readBesideUi<bool>(std::move(response), [](HttpResponse<Json> received) {
            const Json answer = decodeJsonMap(std::move(received));
            const Json *success = jsonread::member(answer, "success");
            return success && success->is_boolean() && success->get<bool>();
        });
        co_return co_await std::move(reading);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("Edge TTS连接测试失败: ") + failure);
    co_return false;
}
