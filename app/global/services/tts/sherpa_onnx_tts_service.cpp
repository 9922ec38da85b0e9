#include "global/services/tts/sherpa_onnx_tts_service.h"

#include "base/http_utils.h"
#include "config/server_config.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/tts/model_archive.h"
#include "global/services/tts/sherpa_download_dialog.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroSignal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

const QString kSherpaOnnxTtsServiceTag = QStringLiteral("SherpaOnnxTtsService");
const QString kRuVariantKey = QStringLiteral("sherpa_ru_model_variant");
const QString kZhVariantKey = QStringLiteral("sherpa_zh_model_variant");
const QString kOkMarker = QStringLiteral(".ok");
const QString kArchiveFile = QStringLiteral("model.tar.bz2");
constexpr int kMaxBatchLength = 72;
constexpr qint64 kDownloadTimeoutMs = 600000;

const QStringList &modelKeys()
{
    static const QStringList keys{QStringLiteral("ru"), QStringLiteral("ru_ruslan"), QStringLiteral("ru_dmitri"),
                                  QStringLiteral("zh"), QStringLiteral("zh_alt")};
    return keys;
}

bool isVariantKey(const QString &key)
{
    return key == QLatin1String("ru_ruslan") || key == QLatin1String("ru_dmitri") || key == QLatin1String("zh_alt");
}

// Each kind of line has its own secondary tag, so the per-key throttle never swallows one kind
// because of another.
void sherpaOnnxTtsServiceLog(const QString &secTag, const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(kSherpaOnnxTtsServiceTag, message, secTag, level);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString sherpaOnnxTtsServiceErrorText(std::exception_ptr error)
{
    return fw::describeException(error);
}

bool isRussianWord(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("^[а-яА-ЯёЁ]+$"));
    return word.match(text).hasMatch();
}

bool isShortText(const QString &text)
{
    static const QRegularExpression punctuation(QStringLiteral("[.!?;,]"));
    return text.size() <= 30 && !text.contains(punctuation);
}

} // namespace

SherpaOnnxTtsService::SherpaOnnxTtsService(QObject *parent) : QObject(parent) {}

SherpaOnnxTtsService::~SherpaOnnxTtsService() = default;

SherpaOnnxTtsService *SherpaOnnxTtsService::to()
{
    return fw::Container::instance().tryFind<SherpaOnnxTtsService>();
}

void SherpaOnnxTtsService::onInit()
{
    if (m_initStarted)
        return;
    m_initStarted = true;
    fw::fireAndForget(_initService(), QStringLiteral("SherpaOnnxTtsService._initService"));
}

QCoro::Task<> SherpaOnnxTtsService::initFuture()
{
    onInit();
    if (!m_initDone)
        co_await qCoro(this, &SherpaOnnxTtsService::initFinished);
    if (m_initError)
        std::rethrow_exception(m_initError);
}

void SherpaOnnxTtsService::setEngineFactory(fw::OfflineTtsEngineFactory factory)
{
    m_engineFactory = std::move(factory);
}

QString SherpaOnnxTtsService::archiveNameFor(const QString &key)
{
    static const QHash<QString, QString> archives{
        {QStringLiteral("ru"), QStringLiteral("vits-piper-ru_RU-irina-medium.tar.bz2")},
        {QStringLiteral("ru_ruslan"), QStringLiteral("vits-piper-ru_RU-ruslan-medium.tar.bz2")},
        {QStringLiteral("ru_dmitri"), QStringLiteral("vits-piper-ru_RU-dmitri-medium.tar.bz2")},
        {QStringLiteral("zh"), QStringLiteral("vits-zh-hf-fanchen-C.tar.bz2")},
        {QStringLiteral("zh_alt"), QStringLiteral("vits-zh-hf-theresa.tar.bz2")},
    };
    return archives.value(key);
}

// --- initialisation --------------------------------------------------------------------------

QCoro::Task<> SherpaOnnxTtsService::_initService()
{
    QPointer<SherpaOnnxTtsService> self(this);
    std::exception_ptr error;
    try {
        m_rootDir = QDir(fw::AppPaths::documentsDir()).filePath(QStringLiteral("sherpa_tts"));
        m_modelsDir = QDir(m_rootDir).filePath(QStringLiteral("models"));
        m_cacheDir = QDir(m_rootDir).filePath(QStringLiteral("cache"));
        for (const QString &dir : {m_modelsDir, m_cacheDir}) {
            if (!QDir().mkpath(dir))
                throw std::runtime_error(("无法创建目录: " + dir).toStdString());
        }
        for (const QString &key : modelKeys())
            m_modelPaths.insert(key, QDir(m_modelsDir).filePath(key));
    } catch (...) {
        error = std::current_exception();
    }

    if (!error && !m_bindingsInitialized) {
        // Loading the voice data takes a while; keep it off the UI thread.
        QFuture<QString> future = QtConcurrent::run([]() -> QString {
            try {
                fw::OfflineTtsEngine::initBindings();
                return {};
            } catch (const std::exception &e) {
                return QString::fromUtf8(e.what()).isEmpty() ? QStringLiteral("unknown") : QString::fromUtf8(e.what());
            }
        });
        const QString bindingError = co_await future;
        if (!self)
            co_return;
        if (bindingError.isEmpty()) {
            m_bindingsInitialized = true;
            sherpaOnnxTtsServiceLog(QStringLiteral("bindings"), QStringLiteral("Sherpa 绑定初始化完成"));
        } else {
            sherpaOnnxTtsServiceLog(
                QStringLiteral("bindings"), QStringLiteral("Sherpa 绑定初始化失败: ") + bindingError, LogLevel::error);
        }
    }

    m_initDone = true;
    m_initError = error;
    if (error) {
        LogUtils::printErrorStack(QStringLiteral("初始化失败: ") + sherpaOnnxTtsServiceErrorText(error), QString(),
            QStringLiteral("SherpaOnnxTtsService._initService"));
    } else {
        _restoreVariants();
    }
    Q_EMIT initFinished();
}

void SherpaOnnxTtsService::_restoreVariants()
{
    try {
        SpService *sp = fw::Container::instance().tryFind<SpService>();
        if (!sp || !sp->isInitialized())
            return;
        const QString ru = sp->getString(kRuVariantKey);
        if (ru == QLatin1String("irina") || ru == QLatin1String("ruslan") || ru == QLatin1String("dmitri"))
            ruModelVariant.set(ru);
        const QString zh = sp->getString(kZhVariantKey);
        if (zh == QLatin1String("alt") || zh == QLatin1String("default"))
            zhModelVariant.set(zh);
    } catch (...) {
        // A foreign value leaves the defaults.
    }
}

// --- synthesis -------------------------------------------------------------------------------

QString SherpaOnnxTtsService::_modelKeyFor(const QString &language, const QString &ruVariant, const QString &zhVariant)
{
    if (language.toLower().startsWith(QLatin1String("zh")))
        return zhVariant == QLatin1String("alt") ? QStringLiteral("zh_alt") : QStringLiteral("zh");
    if (ruVariant == QLatin1String("dmitri"))
        return QStringLiteral("ru_dmitri");
    if (ruVariant == QLatin1String("ruslan"))
        return QStringLiteral("ru_ruslan");
    return QStringLiteral("ru");
}

QCoro::Task<std::optional<QString>> SherpaOnnxTtsService::synthesizeToFile(QString language, QString text, double rate)
{
    QPointer<SherpaOnnxTtsService> self(this);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    co_await initFuture();
    if (!self)
        co_return std::nullopt;

    std::optional<QString> path;
    std::exception_ptr error;
    try {
        path = co_await _synthesize(language, text, trimmed, rate);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printErrorStack(QStringLiteral("合成失败: ") + sherpaOnnxTtsServiceErrorText(error), QString(),
            QStringLiteral("SherpaOnnxTtsService.synthesizeToFile"));
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> SherpaOnnxTtsService::_synthesize(QString language, QString original,
                                                                     QString trimmed, double rate)
{
    QPointer<SherpaOnnxTtsService> self(this);
    const bool chinese = language.toLower().startsWith(QLatin1String("zh"));
    const QString lang = chinese ? QStringLiteral("zh") : QStringLiteral("ru");
    const QString key = _modelKeyFor(language, ruModelVariant.value(), zhModelVariant.value());

    const bool ready = co_await _ensureModelReady(key, false);
    if (!self)
        co_return std::nullopt;
    if (!ready) {
        sherpaOnnxTtsServiceLog(QStringLiteral("notReady"),
            QStringLiteral("模型未就绪(") + key + QStringLiteral(")，请先在设置中手动下载"), LogLevel::warn);
        co_return std::nullopt;
    }
    std::shared_ptr<fw::OfflineTtsEngine> engine = _ensureEngineReady(key);

    const double speed = std::clamp(0.7 * rate + 0.65, 0.5, 1.1);

    QString processed = trimmed;
    const bool shortText = isShortText(trimmed);
    if (shortText && !chinese) {
        // A full stop makes the voice finish the word instead of cutting it off.
        processed = trimmed + QLatin1Char('.');
        const QString prefix = (!trimmed.contains(QLatin1Char(' ')) && isRussianWord(trimmed))
            ? QStringLiteral("检测到俄语单词，追加句号: ")
            : QStringLiteral("检测到俄语短文本，添加句号: ");
        sherpaOnnxTtsServiceLog(
            QStringLiteral("punctuation"), prefix + quoted(trimmed) + QStringLiteral(" -> ") + quoted(processed));
    }

    const QString filePath = QDir(m_cacheDir).filePath(_buildCacheKey(lang, processed, rate) + QStringLiteral(".wav"));
    const bool cached = QFileInfo::exists(filePath);
    sherpaOnnxTtsServiceLog(QStringLiteral("request"),
        QStringLiteral("合成请求: originalText=") + quoted(original) + QStringLiteral(", processedText=")
            + quoted(processed) + QStringLiteral(", lang=") + language + QStringLiteral(", rate=") + _formatRate(rate)
            + QStringLiteral(", cacheKey=") + QFileInfo(filePath).completeBaseName() + QStringLiteral(", cacheExists=")
            + (cached ? QStringLiteral("true") : QStringLiteral("false")));
    if (cached) {
        sherpaOnnxTtsServiceLog(QStringLiteral("cacheHit"), QStringLiteral("使用缓存音频: ") + filePath);
        co_return filePath;
    }

    const QStringList batches = shortText ? QStringList{processed} : _splitTextToBatches(processed, lang);

    ChunksEncodeParams params;
    int sampleRate = 22050;
    bool firstChunk = true;
    for (const QString &batch : batches) {
        const QString engineText = (firstChunk && !batch.isEmpty()) ? QStringLiteral("   ") + batch : batch;
        // The voice runs on a worker; the UI loop stays free while each batch is spoken.
        QFuture<std::pair<fw::GeneratedAudio, QString>> future =
            QtConcurrent::run([engine, engineText, speed]() -> std::pair<fw::GeneratedAudio, QString> {
                try {
                    return {engine->generate(engineText, 0, speed), QString()};
                } catch (const std::exception &e) {
                    return {fw::GeneratedAudio{}, QString::fromUtf8(e.what())};
                }
            });
        std::pair<fw::GeneratedAudio, QString> generated = co_await future;
        if (!self)
            co_return std::nullopt;
        if (!generated.second.isEmpty())
            throw std::runtime_error(generated.second.toStdString());
        fw::GeneratedAudio &audio = generated.first;
        if (audio.sampleRate > 0)
            sampleRate = audio.sampleRate;

        if (firstChunk && !audio.samples.empty()) {
            // Voiceless onsets get swallowed by some players at the very start: lead with silence.
            const std::size_t window =
                std::min<std::size_t>(std::size_t(std::lround(0.3 * sampleRate)), audio.samples.size());
            float maxAmplitude = 0.0f;
            long firstVoiced = -1;
            for (std::size_t i = 0; i < window; ++i) {
                const float a = std::fabs(audio.samples[i]);
                maxAmplitude = std::max(maxAmplitude, a);
                if (firstVoiced < 0 && a > 0.005f)
                    firstVoiced = long(i);
            }
            sherpaOnnxTtsServiceLog(QStringLiteral("firstChunk.diagnosis"),
                QStringLiteral("第一个chunk诊断：文本=") + quoted(batch) + QStringLiteral(" -> ") + quoted(engineText)
                    + QStringLiteral(", 样本数=") + QString::number(audio.samples.size())
                    + QStringLiteral(", 前300ms最大振幅=") + QString::number(maxAmplitude)
                    + QStringLiteral(", 首个非静音索引=") + QString::number(firstVoiced));
            const int guardMs = (firstVoiced >= 0 && firstVoiced < sampleRate / 5) ? 500 : 600;
            const std::size_t guard = std::size_t(std::lround(double(sampleRate) * guardMs / 1000.0));
            std::vector<float> chunk(guard, 0.0f);
            chunk.insert(chunk.end(), audio.samples.begin(), audio.samples.end());
            sherpaOnnxTtsServiceLog(QStringLiteral("firstChunk.guard"),
                QStringLiteral("第一个chunk保护：添加") + QString::number(guardMs)
                    + QStringLiteral("ms保护静音（强化清辅音保护），总样本数=") + QString::number(chunk.size()));
            params.chunks.push_back(std::move(chunk));
            firstChunk = false;
        } else {
            params.chunks.push_back(std::move(audio.samples));
        }
        params.chunks.emplace_back(std::size_t(std::lround(0.2 * sampleRate)), 0.0f);
    }
    params.sampleRate = sampleRate;

    QFuture<QByteArray> encoding = QtConcurrent::run([params = std::move(params)] {
        return _encodeWavFromChunksIsolate(params);
    });
    const QByteArray wav = co_await encoding;
    if (!self)
        co_return std::nullopt;
    _writeFileAtomic(filePath, wav);
    co_return filePath;
}

std::shared_ptr<fw::OfflineTtsEngine> SherpaOnnxTtsService::_ensureEngineReady(const QString &key)
{
    if (auto existing = m_engines.value(key))
        return existing;
    const QString dir = m_modelPaths.value(key);
    if (dir.isEmpty())
        throw std::runtime_error(("未知模型: " + key).toStdString());
    const std::optional<QString> model = _maybeFind(dir, QStringLiteral(".onnx"));
    const std::optional<QString> tokens = _maybeFind(dir, QStringLiteral("tokens.txt"));
    if (!model || !tokens) {
        throw std::runtime_error((QStringLiteral("模型文件缺失: ") + model.value_or(QStringLiteral("null"))
                                  + QStringLiteral(", ") + tokens.value_or(QStringLiteral("null")))
                                     .toStdString());
    }
    const QString lexicon = _maybeFind(dir, QStringLiteral("lexicon.txt")).value_or(QString());
    const std::optional<QString> phontab = _maybeFind(dir, QStringLiteral("phontab"));
    const QString dataDir = phontab ? QFileInfo(*phontab).absolutePath() : QString();

    fw::OfflineTtsConfig config;
    config.vits.model = *model;
    config.vits.lexicon = lexicon;
    config.vits.tokens = *tokens;
    config.vits.dataDir = dataDir;
    config.language = key.startsWith(QLatin1String("zh")) ? QStringLiteral("zh") : QStringLiteral("ru");
    config.numThreads = std::clamp(QThread::idealThreadCount(), 1, 2);
    sherpaOnnxTtsServiceLog(QStringLiteral("engineConfig"),
        QStringLiteral("引擎配置: model=") + *model + QStringLiteral(", tokens=") + *tokens
            + QStringLiteral(", dataDir=") + dataDir + QStringLiteral(", lexicon=") + lexicon);

    std::shared_ptr<fw::OfflineTtsEngine> engine =
        m_engineFactory ? m_engineFactory(config) : fw::OfflineTtsEngine::create(config);
    if (!engine)
        throw std::runtime_error("引擎创建失败");
    m_engines.insert(key, engine);
    sherpaOnnxTtsServiceLog(
        QStringLiteral("engineLoaded"), QStringLiteral("Sherpa TTS 引擎加载完成(") + key + QStringLiteral(")"));
    return engine;
}

std::optional<QString> SherpaOnnxTtsService::_maybeFind(const QString &dir, const QString &suffix)
{
    const QString wanted = suffix.toLower();
    QDirIterator it(dir, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.toLower().endsWith(wanted))
            return path;
    }
    return std::nullopt;
}

QString SherpaOnnxTtsService::_formatRate(double rate)
{
    // The shortest text that reads back as the same double, always with a fraction part.
    QString text = (std::isfinite(rate) && (rate == 0.0 || (std::fabs(rate) >= 1e-6 && std::fabs(rate) < 1e21)))
        ? QString::number(rate, 'f', QLocale::FloatingPointShortest)
        : QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(rate))
        text += QStringLiteral(".0");
    return text;
}

QString SherpaOnnxTtsService::_buildCacheKey(const QString &language, const QString &text, double rate)
{
    const QString source = QStringLiteral("v9|") + language + QLatin1Char('|') + _formatRate(rate) + QLatin1Char('|') + text;
    const QByteArray digest = QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex();
    return language + QLatin1Char('_') + QString::fromLatin1(digest);
}

QStringList SherpaOnnxTtsService::_splitTextToBatches(const QString &text, const QString &language)
{
    static const QRegularExpression separator(QStringLiteral("[.!?;:，。！？]\\s*"));
    QStringList pieces;
    for (const QString &piece : text.split(separator)) {
        if (!piece.trimmed().isEmpty())
            pieces << piece;
    }
    if (pieces.isEmpty())
        return {text};

    const QString joiner = language == QLatin1String("ru") ? QStringLiteral(", ") : QStringLiteral("，");
    QStringList batches;
    QString batch;
    for (const QString &raw : pieces) {
        qsizetype start = 0;
        while (start < raw.size() && raw.at(start).isSpace())
            ++start;
        const QString piece = raw.mid(start);
        const QString candidate = batch.isEmpty() ? piece : batch + joiner + piece;
        if (candidate.size() > kMaxBatchLength && !batch.isEmpty()) {
            batches << batch;
            batch = piece;
        } else {
            batch = candidate;
        }
    }
    if (!batch.isEmpty())
        batches << batch;
    return batches;
}

// --- encoding --------------------------------------------------------------------------------

QByteArray SherpaOnnxTtsService::_encodeWavFromChunksIsolate(const ChunksEncodeParams &params)
{
    const std::vector<float> joined = _concatSamples(params.chunks);
    const std::vector<float> padded = _padSamples(joined, params.sampleRate, params.leadingSilenceMs,
                                                  params.trailingSilenceMs, params.minDurationMs);
    return _encodeWavPcm16(padded, params.sampleRate);
}

std::vector<float> SherpaOnnxTtsService::_concatSamples(const std::vector<std::vector<float>> &chunks)
{
    std::size_t total = 0;
    for (const auto &chunk : chunks)
        total += chunk.size();
    std::vector<float> out;
    out.reserve(total);
    for (const auto &chunk : chunks)
        out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

std::vector<float> SherpaOnnxTtsService::_padSamples(const std::vector<float> &samples, int sampleRate, int leadingMs,
                                                     int trailingMs, int minDurationMs)
{
    const auto count = [sampleRate](int ms) { return std::size_t(std::lround(double(sampleRate) * ms / 1000.0)); };
    const std::size_t lead = count(leadingMs);
    const std::size_t trail = count(trailingMs);
    const std::size_t minimum = count(minDurationMs);
    std::vector<float> out;
    out.reserve(std::max(lead + samples.size() + trail, minimum));
    out.assign(lead, 0.0f);
    out.insert(out.end(), samples.begin(), samples.end());
    out.resize(out.size() + trail, 0.0f);
    if (out.size() < minimum)
        out.resize(minimum, 0.0f);
    return out;
}

QByteArray SherpaOnnxTtsService::_encodeWavPcm16(const std::vector<float> &samples, int sampleRate)
{
    const quint32 dataSize = quint32(samples.size() * 2);
    QByteArray out(44 + qsizetype(dataSize), Qt::Uninitialized);
    char *p = out.data();
    const auto put32 = [&p](quint32 v) {
        for (int i = 0; i < 4; ++i)
            *p++ = char((v >> (8 * i)) & 0xFF);
    };
    const auto put16 = [&p](quint16 v) {
        *p++ = char(v & 0xFF);
        *p++ = char(v >> 8);
    };
    const auto tag = [&p](const char *four) {
        std::copy(four, four + 4, p);
        p += 4;
    };
    tag("RIFF");
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(quint32(sampleRate));
    put32(quint32(sampleRate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataSize);
    for (const float sample : samples) {
        const float clamped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
        put16(quint16(qint16(std::lround(double(clamped) * 32767.0))));
    }
    return out;
}

void SherpaOnnxTtsService::_writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    // Synchronous on the UI thread, so two writes to one path can never interleave; the rename
    // keeps players from seeing a half-written file.
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error(("无法创建目录: " + info.absolutePath()).toStdString());
    const qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const QString tmpPath = path + QLatin1Char('.') + QString::number(micros) + QStringLiteral(".tmp");
    {
        QFile tmp(tmpPath);
        if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate) || tmp.write(bytes) != bytes.size() || !tmp.flush()) {
            const QString reason = tmp.errorString();
            tmp.close();
            QFile::remove(tmpPath);
            throw std::runtime_error(("写入文件失败: " + path + ", " + reason).toStdString());
        }
        tmp.close();
    }
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) == 0)
        return;
    QFile target(path);
    const bool copied = target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(bytes) == bytes.size()
        && target.flush();
    const QString reason = target.errorString();
    target.close();
    QFile::remove(tmpPath);
    if (!copied)
        throw std::runtime_error(("写入文件失败: " + path + ", " + reason).toStdString());
}

// --- cache -----------------------------------------------------------------------------------

QCoro::Task<> SherpaOnnxTtsService::clearCache()
{
    try {
        if (m_cacheDir.isEmpty() || !QFileInfo(m_cacheDir).isDir()) {
            sherpaOnnxTtsServiceLog(
                QStringLiteral("clearCache.missing"), QStringLiteral("缓存目录不存在，无需清理: ") + m_cacheDir);
            co_return;
        }
        const QFileInfoList entries =
            QDir(m_cacheDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries) {
            const bool removed = (entry.isDir() && !entry.isSymLink()) ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                        : QFile::remove(entry.absoluteFilePath());
            if (!removed) {
                sherpaOnnxTtsServiceLog(QStringLiteral("clearCache.failed"),
                    QStringLiteral("删除缓存文件失败: ") + entry.absoluteFilePath() + QStringLiteral(", 错误: ")
                        + QStringLiteral("无法删除"),
                    LogLevel::warn);
            }
        }
        sherpaOnnxTtsServiceLog(QStringLiteral("clearCache.done"), QStringLiteral("Sherpa TTS 音频缓存已清理"));
    } catch (...) {
        LogUtils::printErrorStack(
            QStringLiteral("清理缓存失败: ") + sherpaOnnxTtsServiceErrorText(std::current_exception()), QString(),
            QStringLiteral("SherpaOnnxTtsService.clearCache"));
    }
}

// --- variants --------------------------------------------------------------------------------

void SherpaOnnxTtsService::setRuModelVariant(const QString &variant)
{
    if (variant != QLatin1String("irina") && variant != QLatin1String("ruslan") && variant != QLatin1String("dmitri"))
        return;
    ruModelVariant.set(variant);
    if (SpService *sp = fw::Container::instance().tryFind<SpService>(); sp && sp->isInitialized())
        fw::fireAndForget(sp->setString(kRuVariantKey, variant), QStringLiteral("SherpaOnnxTtsService.setRuModelVariant"));
    if (variant == QLatin1String("irina"))
        return;
    const QString key = variant == QLatin1String("ruslan") ? QStringLiteral("ru_ruslan") : QStringLiteral("ru_dmitri");
    fw::microtask(this, [this, key] {
        fw::fireAndForget(_offerVariantIfMissing(key), QStringLiteral("SherpaOnnxTtsService.setRuModelVariant"));
    });
}

void SherpaOnnxTtsService::setZhModelVariant(const QString &variant)
{
    if (variant != QLatin1String("default") && variant != QLatin1String("alt"))
        return;
    zhModelVariant.set(variant);
    if (SpService *sp = fw::Container::instance().tryFind<SpService>(); sp && sp->isInitialized())
        fw::fireAndForget(sp->setString(kZhVariantKey, variant), QStringLiteral("SherpaOnnxTtsService.setZhModelVariant"));
    if (variant != QLatin1String("alt"))
        return;
    fw::microtask(this, [this] {
        fw::fireAndForget(_offerVariantIfMissing(QStringLiteral("zh_alt")),
                          QStringLiteral("SherpaOnnxTtsService.setZhModelVariant"));
    });
}

QCoro::Task<> SherpaOnnxTtsService::_offerVariantIfMissing(QString key)
{
    QPointer<SherpaOnnxTtsService> self(this);
    const bool ready = co_await isModelReady(key);
    if (!self || ready)
        co_return;
    _promptDownloadVariant(key);
}

void SherpaOnnxTtsService::_promptDownloadVariant(const QString &key)
{
    SherpaDownloadDialog::showVariantPrompt(key, this);
}

// --- models ----------------------------------------------------------------------------------

QCoro::Task<bool> SherpaOnnxTtsService::isModelReady(QString key)
{
    const QString dir = m_modelPaths.value(key);
    co_return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(kOkMarker));
}

QCoro::Task<bool> SherpaOnnxTtsService::_ensureModelReady(QString key, bool allowDownload)
{
    const QString dir = m_modelPaths.value(key);
    if (dir.isEmpty())
        throw std::runtime_error(("未知模型: " + key).toStdString());
    if (QFileInfo::exists(QDir(dir).filePath(kOkMarker)))
        co_return true;
    if (!QDir().mkpath(dir))
        throw std::runtime_error(("无法创建目录: " + dir).toStdString());
    if (!allowDownload)
        co_return false;
    co_await _fetchAndInstall(key, key);
    co_return true;
}

QCoro::Task<bool> SherpaOnnxTtsService::downloadModel(QString key)
{
    QPointer<SherpaOnnxTtsService> self(this);
    std::exception_ptr error;
    bool ok = false;
    try {
        co_await initFuture();
        if (!self)
            co_return false;
        if (!isVariantKey(key)) {
            ok = co_await _ensureModelReady(key, true);
            if (!self)
                co_return false;
            if (ok)
                _ensureEngineReady(key);
        } else {
            const QString dir = m_modelPaths.value(key);
            if (!QDir().mkpath(dir))
                throw std::runtime_error(("无法创建目录: " + dir).toStdString());
            if (QFileInfo::exists(QDir(dir).filePath(kOkMarker)))
                co_return true;
            // The progress line names the language whose voice is being fetched.
            const QString progressKey = key.startsWith(QLatin1String("zh")) ? QStringLiteral("zh") : QStringLiteral("ru");
            co_await _fetchAndInstall(key, progressKey);
            if (!self)
                co_return false;
            // The installed voice itself must load; the default voice of the language is not needed.
            _ensureEngineReady(key);
            ok = true;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        sherpaOnnxTtsServiceLog(QStringLiteral("downloadModel.failed"),
            QStringLiteral("下载模型失败(") + key + QStringLiteral("): ") + sherpaOnnxTtsServiceErrorText(error),
            LogLevel::error);
        if (self)
            _resetProgress();
        co_return false;
    }
    co_return ok;
}

QCoro::Task<> SherpaOnnxTtsService::_fetchAndInstall(QString key, QString progressKey)
{
    QPointer<SherpaOnnxTtsService> self(this);
    const QString dir = m_modelPaths.value(key);
    const QString archivePath = QDir(dir).filePath(kArchiveFile);
    const QString url = ServerConfig::fileBaseUrl() + QStringLiteral("/mx/") + archiveNameFor(key);

    // Whatever an earlier failed attempt left behind must not mix with this model.
    _clearModelDir(dir);
    sherpaOnnxTtsServiceLog(
        QStringLiteral("download.start"), QStringLiteral("开始下载模型(") + key + QStringLiteral("): ") + url);
    downloading.set(true);
    currentKey.set(progressKey);
    downloadProgress.set(0.0);
    m_lastLoggedPercent = -1;

    auto onProgress = [self, key](qint64 received, qint64 total) {
        if (!self || total <= 0)
            return;
        const double progress = std::clamp(double(received) / double(total), 0.0, 1.0);
        self->downloadProgress.set(progress);
        const int percent = std::clamp(int(std::floor(double(received) / double(total) * 100.0)), 0, 100);
        if (percent >= self->m_lastLoggedPercent + 10) {
            self->m_lastLoggedPercent = percent;
            sherpaOnnxTtsServiceLog(QStringLiteral("download.progress"),
                QStringLiteral("模型(") + key + QStringLiteral(")下载进度: ") + QString::number(percent)
                    + QStringLiteral("%"));
        }
    };

    std::exception_ptr error;
    try {
        co_await _downloadWithProgress(url, archivePath, onProgress);
        if (!self)
            co_return;
        downloading.set(false);
        sherpaOnnxTtsServiceLog(
            QStringLiteral("extract.start"), QStringLiteral("开始解压模型(") + key + QStringLiteral(")"));
        extracting.set(true);
        extractionProgress.set(0.0);
        co_await _extractTarBz2(archivePath, dir);
        if (!self)
            co_return;
        sherpaOnnxTtsServiceLog(
            QStringLiteral("extract.done"), QStringLiteral("模型(") + key + QStringLiteral(")解压完成"));
        extracting.set(false);
        extractionProgress.set(1.0);
        currentKey.set(QString());
        QFile::remove(archivePath);
        // The marker is the last step: only a voice the engine could load counts as installed.
        _ensureEngineReady(key);
        _writeFileAtomic(QDir(dir).filePath(kOkMarker), QByteArrayLiteral("ok"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (self) {
            _resetProgress();
            _clearModelDir(dir);
        }
        std::rethrow_exception(error);
    }
}

void SherpaOnnxTtsService::_clearModelDir(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

void SherpaOnnxTtsService::_resetProgress()
{
    downloading.set(false);
    extracting.set(false);
    currentKey.set(QString());
}

QCoro::Task<> SherpaOnnxTtsService::_downloadWithProgress(QString url, QString targetFile,
                                                         std::function<void(qint64, qint64)> onProgress)
{
    const QUrl parsed(url);
    QString origin = parsed.scheme() + QStringLiteral("://") + parsed.host();
    if (parsed.port() >= 0)
        origin += QLatin1Char(':') + QString::number(parsed.port());
    RequestOptions options;
    options.baseUrl = origin;
    options.onlyWriteLogging = false;
    QueryParams query;
    for (const auto &item : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded))
        query.append({item.first, item.second});
    const QString path = parsed.path().isEmpty() ? QStringLiteral("/") : parsed.path();

    HttpResponse<QByteArray> response;
    std::exception_ptr error;
    try {
        response = co_await HttpUtils::instance().downloadToFile(path, targetFile, onProgress, options, query,
                                                                 kDownloadTimeoutMs);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString text = sherpaOnnxTtsServiceErrorText(error);
        const QStorageInfo storage(QFileInfo(targetFile).absolutePath());
        if (text.contains(QLatin1String("No space left")) || (storage.isValid() && storage.bytesAvailable() == 0))
            throw std::runtime_error(("磁盘空间不足，无法保存模型: " + text).toStdString());
        std::rethrow_exception(error);
    }
    if (!response.statusCode || *response.statusCode != 200) {
        const QString status = response.statusCode ? QString::number(*response.statusCode) : response.statusMessage;
        throw std::runtime_error(("下载失败: HTTP " + status).toStdString());
    }
}

QCoro::Task<> SherpaOnnxTtsService::_extractTarBz2(QString archivePath, QString targetDir)
{
    QPointer<SherpaOnnxTtsService> self(this);
    ExtractParams params{archivePath, targetDir};
    QFuture<ExtractResult> future = QtConcurrent::run([params] { return _extractTarBz2Isolate(params); });
    const ExtractResult result = co_await future;
    if (!result.success)
        throw std::runtime_error(("解压失败: " + result.error).toStdString());
    if (self)
        extractionProgress.set(1.0);
}

SherpaOnnxTtsService::ExtractResult SherpaOnnxTtsService::_extractTarBz2Isolate(const ExtractParams &params)
{
    const ModelArchiveResult extracted = extractModelArchive(params.archivePath, params.targetDir);
    return { extracted.success, extracted.error };
}
