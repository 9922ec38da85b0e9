/*
 * Turns text into cached WAV files with offline voices and manages the choice of voice.
 * synthesizeToFile() waits for initialisation; _synthesize() then picks a model key, checks that
 * it is installed, loads the engine, looks in the cache, and otherwise speaks the text in batches
 * on a worker, joins them with silence and writes the file. Initialisation fills m_modelPaths and
 * the cache folder, on which the other steps rely. Engines are kept per key in m_engines, and the
 * native bindings load once for all of them. Coroutines recheck a QPointer after awaits, because
 * the service may be destroyed meanwhile.
 */
#include "global/services/tts/sherpa_onnx_tts_service.h"

#include "base/http_utils.h"
#include "config/server_config.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "framework/worker.h"
#include "global/services/tts/model_archive.h"
#include "global/services/tts/sherpa_download_dialog.h"
#include "global/services/tts/sherpa_onnx_internal.h"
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

const QString kRuVariantKey = QStringLiteral("sherpa_ru_model_variant");
const QString kZhVariantKey = QStringLiteral("sherpa_zh_model_variant");
// Limit in UTF-16 units for joining pieces in _splitTextToBatches(); a single piece longer than
// this still goes out whole.
constexpr int kMaxBatchLength = 72;

// Each key gets a folder in _initService(). A new voice also needs an entry in archiveNameFor()
// and, if it is an alternative, in isVariantKey().
const QStringList &modelKeys()
{
    static const QStringList keys{ QStringLiteral("ru"), QStringLiteral("ru_ruslan"), QStringLiteral("ru_dmitri"),
        QStringLiteral("zh"), QStringLiteral("zh_alt") };
    return keys;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isRussianWord(const QString &text)
{
    // Letters only: a digit, hyphen or space makes the match fail. ё and Ё are listed separately
    // because they lie outside the а-я and А-Я ranges.
    static const QRegularExpression word(QStringLiteral("^[а-яА-ЯёЁ]+$"));
    return word.match(text).hasMatch();
}

bool isShortText(const QString &text)
{
    static const QRegularExpression punctuation(QStringLiteral("[.!?;,]"));
    // Exactly 30 characters still count as short. Only these ASCII marks matter, so a short
    // Chinese text with 。 is treated as short too.
    return text.size() <= 30 && !text.contains(punctuation);
}

/// A short Russian text ends with a full stop, so the voice finishes the word instead of cutting it off.
QString withClosingStop(const QString &trimmed)
{
    const QString processed = trimmed + QLatin1Char('.');
    const QString prefix = (!trimmed.contains(QLatin1Char(' ')) && isRussianWord(trimmed))
        ? QStringLiteral("检测到俄语单词，追加句号: ")
        : QStringLiteral("检测到俄语短文本，添加句号: ");
    sherpaonnx::log(
        QStringLiteral("punctuation"), prefix + quoted(trimmed) + QStringLiteral(" -> ") + quoted(processed));
    return processed;
}

/// The first chunk led by silence: voiceless onsets get swallowed by some players at the very start.
std::vector<float> guardedFirstChunk(
    const QString &batch, const QString &engineText, const std::vector<float> &samples, int sampleRate)
{
    // Looks at the first 300 ms, which is 6615 samples at 22050 Hz, or at all samples if there are
    // fewer.
    const std::size_t window = std::min<std::size_t>(std::size_t(std::lround(0.3 * sampleRate)), samples.size());
    float maxAmplitude = 0.0f;
    long firstVoiced = -1;
    for (std::size_t i = 0; i < window; ++i) {
        const float a = std::fabs(samples[i]);
        maxAmplitude = std::max(maxAmplitude, a);
        // Remembers the first sample louder than 0.005; the index stays -1 when the whole window
        // is quieter.
        if (firstVoiced < 0 && a > 0.005f)
            firstVoiced = long(i);
    }
    sherpaonnx::log(QStringLiteral("firstChunk.diagnosis"),
        QStringLiteral("第一个chunk诊断：文本=") + quoted(batch) + QStringLiteral(" -> ") + quoted(engineText)
            + QStringLiteral(", 样本数=") + QString::number(samples.size()) + QStringLiteral(", 前300ms最大振幅=")
            + QString::number(maxAmplitude) + QStringLiteral(", 首个非静音索引=") + QString::number(firstVoiced));
    // Sound starting within the first 200 ms gets 500 ms of silence, anything later or none gets
    // 600. At 22050 Hz the border is index 4410: a start at 1000 adds 11025 zero samples, a silent
    // window adds 13230.
    const int guardMs = (firstVoiced >= 0 && firstVoiced < sampleRate / 5) ? 500 : 600;
    const std::size_t guard = std::size_t(std::lround(double(sampleRate) * guardMs / 1000.0));
    std::vector<float> chunk(guard, 0.0f);
    chunk.insert(chunk.end(), samples.begin(), samples.end());
    sherpaonnx::log(QStringLiteral("firstChunk.guard"),
        QStringLiteral("第一个chunk保护：添加") + QString::number(guardMs)
            + QStringLiteral("ms保护静音（强化清辅音保护），总样本数=") + QString::number(chunk.size()));
    return chunk;
}

} // namespace

SherpaOnnxTtsService::SherpaOnnxTtsService(QObject *parent) : QObject(parent)
{
}

SherpaOnnxTtsService::~SherpaOnnxTtsService() = default;

SherpaOnnxTtsService *SherpaOnnxTtsService::to()
{
    return fw::Container::instance().tryFind<SherpaOnnxTtsService>();
}

// May be called repeatedly, since initFuture() calls it as well; only the first call schedules the
// work.
void SherpaOnnxTtsService::onInit()
{
    if (m_initStarted)
        return;
    m_initStarted = true;
    // Loading the voice data competes with the first page for the processor; it is not needed
    // before that page is shown.
    fw::FirstFrame::after(
        this, [this] { fw::fireAndForget(_initService(), QStringLiteral("SherpaOnnxTtsService._initService")); });
}

// Can be awaited at any time: it starts initialisation if nobody has. A stored error is rethrown
// to each caller, not just to the first.
QCoro::Task<> SherpaOnnxTtsService::initFuture()
{
    onInit();
    // The flag is tested first because the signal is emitted once; waiting for it after that would
    // never end.
    if (!m_initDone)
        co_await qCoro(this, &SherpaOnnxTtsService::initFinished);
    if (m_initError)
        std::rethrow_exception(m_initError);
}

// A factory replaces the built-in engine and makes _ensureBindingsFor() skip the native bindings.
// Engines already held in m_engines are not rebuilt.
void SherpaOnnxTtsService::setEngineFactory(fw::OfflineTtsEngineFactory factory)
{
    m_engineFactory = std::move(factory);
}

QString SherpaOnnxTtsService::archiveNameFor(const QString &key)
{
    static const QHash<QString, QString> archives{
        { QStringLiteral("ru"), QStringLiteral("vits-piper-ru_RU-irina-medium.tar.bz2") },
        { QStringLiteral("ru_ruslan"), QStringLiteral("vits-piper-ru_RU-ruslan-medium.tar.bz2") },
        { QStringLiteral("ru_dmitri"), QStringLiteral("vits-piper-ru_RU-dmitri-medium.tar.bz2") },
        { QStringLiteral("zh"), QStringLiteral("vits-zh-hf-fanchen-C.tar.bz2") },
        { QStringLiteral("zh_alt"), QStringLiteral("vits-zh-hf-theresa.tar.bz2") },
    };
    // An unknown key gives an empty name.
    return archives.value(key);
}

// --- initialisation --------------------------------------------------------------------------

QCoro::Task<> SherpaOnnxTtsService::_initService()
{
    // The error is stored instead of thrown, so that initFinished is emitted on failure as well
    // and waiting callers wake up.
    std::exception_ptr error;
    try {
        m_rootDir = QDir(fw::AppPaths::documentsDir()).filePath(QStringLiteral("sherpa_tts"));
        m_modelsDir = QDir(m_rootDir).filePath(QStringLiteral("models"));
        m_cacheDir = QDir(m_rootDir).filePath(QStringLiteral("cache"));
        for (const QString &dir : { m_modelsDir, m_cacheDir }) {
            if (!QDir().mkpath(dir))
                throw std::runtime_error(("无法创建目录: " + dir).toStdString());
        }
        for (const QString &key : modelKeys())
            m_modelPaths.insert(key, QDir(m_modelsDir).filePath(key));
    } catch (...) {
        error = std::current_exception();
    }

    // Both members are set before the signal, because a woken initFuture() reads m_initError at
    // once. The stored variants are restored before it too, so a waiting synthesis sees the chosen
    // voice.
    m_initDone = true;
    m_initError = error;
    if (error) {
        LogUtils::printErrorStack(QStringLiteral("初始化失败: ") + sherpaonnx::errorText(error), QString(),
            QStringLiteral("SherpaOnnxTtsService._initService"));
    } else {
        _restoreVariants();
    }
    Q_EMIT initFinished();
    co_return;
}

// The voice's libraries and data (the media module, espeak-ng) are loaded by the first voice
// made, not at start-up: most runs never speak offline, and they hold several megabytes.
QCoro::Task<> SherpaOnnxTtsService::_ensureBindingsFor(QString key)
{
    // Nothing to load when the bindings are up, when a factory supplies the engines, or when this
    // voice already has its engine.
    if (m_bindingsInitialized || m_engineFactory || m_engines.contains(key))
        co_return;
    QPointer<SherpaOnnxTtsService> self(this);
    if (!m_bindingsLoading) {
        // Loading the voice data takes a while; keep it off the UI thread.
        m_bindingsLoading = QtConcurrent::run([]() -> QString {
            try {
                fw::OfflineTtsEngine::initBindings();
                return {};
            } catch (const std::exception &e) {
                // Empty text means success in this result, so an exception without a message is
                // reported as "unknown".
                return QString::fromUtf8(e.what()).isEmpty() ? QStringLiteral("unknown") : QString::fromUtf8(e.what());
            }
        });
    }
    // Callers that come while it loads wait for the same load.
    QFuture<QString> loading = *m_bindingsLoading;
    const QString bindingError = co_await fw::afterWork(std::move(loading));
    // Of several callers waiting for one successful load, the first to resume records it and the
    // rest leave here.
    if (!self || m_bindingsInitialized)
        co_return;
    // Cleared after a failure too, so that a later call tries again. The failure is only logged,
    // not thrown; whether the voice can be made is left to _ensureEngineReady().
    m_bindingsLoading.reset();
    if (bindingError.isEmpty()) {
        m_bindingsInitialized = true;
        sherpaonnx::log(QStringLiteral("bindings"), QStringLiteral("Sherpa 绑定初始化完成"));
    } else {
        sherpaonnx::log(
            QStringLiteral("bindings"), QStringLiteral("Sherpa 绑定初始化失败: ") + bindingError, LogLevel::error);
    }
}

void SherpaOnnxTtsService::_restoreVariants()
{
    try {
        SpService *sp = fw::Container::instance().tryFind<SpService>();
        // Without ready storage the default variants stay.
        if (!sp || !sp->isInitialized())
            return;
        const QString ru = sp->getString(kRuVariantKey);
        // Only known names are taken over. The observable is set directly, not through
        // setRuModelVariant(), which would write the value back and might open the download
        // prompt.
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
    // Any language whose code starts with zh, in either case, is Chinese, so "zh-CN" with "alt"
    // gives "zh_alt". Every other language falls to a Russian voice, and an unrecognised variant
    // gives the default one.
    if (language.toLower().startsWith(QLatin1String("zh")))
        return zhVariant == QLatin1String("alt") ? QStringLiteral("zh_alt") : QStringLiteral("zh");
    if (ruVariant == QLatin1String("dmitri"))
        return QStringLiteral("ru_dmitri");
    if (ruVariant == QLatin1String("ruslan"))
        return QStringLiteral("ru_ruslan");
    return QStringLiteral("ru");
}

// Returns the path of a WAV file, or nothing for blank text, a missing model or a failed
// synthesis. An initialisation error is different: it passes on to the caller, because that await
// lies outside the try block.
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
        LogUtils::printErrorStack(QStringLiteral("合成失败: ") + sherpaonnx::errorText(error), QString(),
            QStringLiteral("SherpaOnnxTtsService.synthesizeToFile"));
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> SherpaOnnxTtsService::_synthesize(
    QString language, QString original, QString trimmed, double rate)
{
    QPointer<SherpaOnnxTtsService> self(this);
    const bool chinese = language.toLower().startsWith(QLatin1String("zh"));
    const QString lang = chinese ? QStringLiteral("zh") : QStringLiteral("ru");
    const QString key = _modelKeyFor(language, ruModelVariant.value(), zhModelVariant.value());

    // Download is not allowed here, so speaking never starts a large transfer; the caller gets
    // nothing and a warning is logged. This check precedes the cache, so cached audio is used only
    // while the model is installed.
    const bool ready = co_await _ensureModelReady(key, false);
    if (!self)
        co_return std::nullopt;
    if (!ready) {
        sherpaonnx::log(QStringLiteral("notReady"),
            QStringLiteral("模型未就绪(") + key + QStringLiteral(")，请先在设置中手动下载"), LogLevel::warn);
        co_return std::nullopt;
    }
    co_await _ensureBindingsFor(key);
    if (!self)
        co_return std::nullopt;
    // Held as a shared pointer and copied into each worker, so the engine stays alive during
    // generation even if the service is destroyed.
    std::shared_ptr<fw::OfflineTtsEngine> engine = _ensureEngineReady(key);

    // Maps the requested rate to the engine's speed: 0.5 gives 1.0, 0 gives 0.65, and 1.0 would
    // give 1.35 but is capped at 1.1. The lower bound of 0.5 matters only for negative rates.
    const double speed = std::clamp(0.7 * rate + 0.65, 0.5, 1.1);

    const bool shortText = isShortText(trimmed);
    const QString processed = shortText && !chinese ? withClosingStop(trimmed) : trimmed;

    // Built from the processed text, so "Привет" with its added full stop shares one file with a
    // request for "Привет.".
    const QString filePath = QDir(m_cacheDir).filePath(_buildCacheKey(lang, processed, rate) + QStringLiteral(".wav"));
    const bool cached = QFileInfo::exists(filePath);
    sherpaonnx::log(QStringLiteral("request"),
        QStringLiteral("合成请求: originalText=") + quoted(original) + QStringLiteral(", processedText=")
            + quoted(processed) + QStringLiteral(", lang=") + language + QStringLiteral(", rate=") + _formatRate(rate)
            + QStringLiteral(", cacheKey=") + QFileInfo(filePath).completeBaseName() + QStringLiteral(", cacheExists=")
            + (cached ? QStringLiteral("true") : QStringLiteral("false")));
    // The file's existence alone counts as a hit; its contents are not checked.
    if (cached) {
        sherpaonnx::log(QStringLiteral("cacheHit"), QStringLiteral("使用缓存音频: ") + filePath);
        co_return filePath;
    }

    // A short text is not split: _splitTextToBatches() treats the full stop as a separator and
    // would remove the one just added.
    const QStringList batches = shortText ? QStringList{ processed } : _splitTextToBatches(processed, lang);

    ChunksEncodeParams params;
    // Used until a batch reports a rate of its own; the last positive rate goes into the WAV
    // header for all chunks.
    int sampleRate = 22050;
    bool firstChunk = true;
    for (const QString &batch : batches) {
        // Three spaces lead the first spoken batch. If a batch yields no samples, firstChunk stays
        // set and the next one gets the same treatment.
        const QString engineText = (firstChunk && !batch.isEmpty()) ? QStringLiteral("   ") + batch : batch;
        // The voice runs on a worker; the UI loop stays free while each batch is spoken.
        QFuture<std::pair<fw::GeneratedAudio, QString>> future
            = QtConcurrent::run([engine, engineText, speed]() -> std::pair<fw::GeneratedAudio, QString> {
                  try {
                      return { engine->generate(engineText, 0, speed), QString() };
                  } catch (const std::exception &e) {
                      return { fw::GeneratedAudio{}, QString::fromUtf8(e.what()) };
                  }
              });
        std::pair<fw::GeneratedAudio, QString> generated = co_await fw::afterWork(std::move(future));
        if (!self)
            co_return std::nullopt;
        // The worker hands its error back as text; throwing here lets synthesizeToFile() log it
        // and return nothing.
        if (!generated.second.isEmpty())
            throw std::runtime_error(generated.second.toStdString());
        fw::GeneratedAudio &audio = generated.first;
        if (audio.sampleRate > 0)
            sampleRate = audio.sampleRate;

        if (firstChunk && !audio.samples.empty()) {
            params.chunks.push_back(guardedFirstChunk(batch, engineText, audio.samples, sampleRate));
            firstChunk = false;
        } else {
            params.chunks.push_back(std::move(audio.samples));
        }
        // Puts 200 ms of silence after each batch, the last one included: 4410 zero samples at
        // 22050 Hz.
        params.chunks.emplace_back(std::size_t(std::lround(0.2 * sampleRate)), 0.0f);
    }
    params.sampleRate = sampleRate;

    // The chunks are moved into the worker, so params must be complete before this point and is
    // not used after it.
    QFuture<QByteArray> encoding
        = QtConcurrent::run([params = std::move(params)] { return _encodeWavFromChunksIsolate(params); });
    const QByteArray wav = co_await fw::afterWork(std::move(encoding));
    if (!self)
        co_return std::nullopt;
    // Written through _writeFileAtomic() because a half-written file at this path would be taken
    // for a cache hit next time.
    _writeFileAtomic(filePath, wav);
    co_return filePath;
}

// Returns the voice's engine, creating it on first use, and throws if the files or the engine
// cannot be had. It does not load the bindings, so callers await _ensureBindingsFor() first.
std::shared_ptr<fw::OfflineTtsEngine> SherpaOnnxTtsService::_ensureEngineReady(const QString &key)
{
    if (auto existing = m_engines.value(key))
        return existing;
    const QString dir = m_modelPaths.value(key);
    if (dir.isEmpty())
        throw std::runtime_error(("未知模型: " + key).toStdString());
    const std::optional<QString> model = _maybeFind(dir, QStringLiteral(".onnx"));
    const std::optional<QString> tokens = _maybeFind(dir, QStringLiteral("tokens.txt"));
    // Model and token table are required; lexicon and phontab are optional and leave empty paths
    // when absent.
    if (!model || !tokens) {
        throw std::runtime_error((QStringLiteral("模型文件缺失: ") + model.value_or(QStringLiteral("null"))
            + QStringLiteral(", ") + tokens.value_or(QStringLiteral("null")))
                                     .toStdString());
    }
    const QString lexicon = _maybeFind(dir, QStringLiteral("lexicon.txt")).value_or(QString());
    const std::optional<QString> phontab = _maybeFind(dir, QStringLiteral("phontab"));
    // The engine needs the folder, not the file, so phontab merely serves to locate it wherever
    // the archive put it.
    const QString dataDir = phontab ? QFileInfo(*phontab).absolutePath() : QString();

    fw::OfflineTtsConfig config;
    config.vits.model = *model;
    config.vits.lexicon = lexicon;
    config.vits.tokens = *tokens;
    config.vits.dataDir = dataDir;
    config.language = key.startsWith(QLatin1String("zh")) ? QStringLiteral("zh") : QStringLiteral("ru");
    // Uses two threads at most, and one on a single-core machine.
    config.numThreads = std::clamp(QThread::idealThreadCount(), 1, 2);
    sherpaonnx::log(QStringLiteral("engineConfig"),
        QStringLiteral("引擎配置: model=") + *model + QStringLiteral(", tokens=") + *tokens
            + QStringLiteral(", dataDir=") + dataDir + QStringLiteral(", lexicon=") + lexicon);

    std::shared_ptr<fw::OfflineTtsEngine> engine
        = m_engineFactory ? m_engineFactory(config) : fw::OfflineTtsEngine::create(config);
    if (!engine)
        throw std::runtime_error("引擎创建失败");
    // Stored only after successful creation, so a failed attempt is repeated on the next call.
    m_engines.insert(key, engine);
    sherpaonnx::log(
        QStringLiteral("engineLoaded"), QStringLiteral("Sherpa TTS 引擎加载完成(") + key + QStringLiteral(")"));
    return engine;
}

std::optional<QString> SherpaOnnxTtsService::_maybeFind(const QString &dir, const QString &suffix)
{
    // Compares the end of the path without regard to case, so ".onnx" finds a model of any name
    // and "tokens.txt" also matches a longer name ending that way. If several files match, the
    // first one the iterator meets is taken, and its order is not sorted.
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
    // A whole number such as 1 becomes "1.0". Exponent forms like "1e-07", infinity and NaN stay
    // as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(rate))
        text += QStringLiteral(".0");
    return text;
}

QString SherpaOnnxTtsService::_buildCacheKey(const QString &language, const QString &text, double rate)
{
    // Rate, language and text together name the audio. A rate of 1.0 for "Привет." in Russian
    // hashes "v9|ru|1.0|Привет." into "ru_" plus 32 hex digits. Changing the leading "v9" makes
    // existing files miss, which is needed whenever the produced sound changes for the same input.
    const QString source
        = QStringLiteral("v9|") + language + QLatin1Char('|') + _formatRate(rate) + QLatin1Char('|') + text;
    const QByteArray digest = QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex();
    return language + QLatin1Char('_') + QString::fromLatin1(digest);
}

// Cuts the text at sentence marks, then joins neighbouring pieces up to the length limit. The
// marks themselves are dropped and a comma takes their place inside a batch, so "Да. Нет." becomes
// "Да, Нет".
QStringList SherpaOnnxTtsService::_splitTextToBatches(const QString &text, const QString &language)
{
    static const QRegularExpression separator(QStringLiteral("[.!?;:，。！？]\\s*"));
    QStringList pieces;
    for (const QString &piece : text.split(separator)) {
        if (!piece.trimmed().isEmpty())
            pieces << piece;
    }
    // Text made only of separators, such as "...", goes out unchanged, so the result is not empty.
    if (pieces.isEmpty())
        return { text };

    const QString joiner = language == QLatin1String("ru") ? QStringLiteral(", ") : QStringLiteral("，");
    QStringList batches;
    QString batch;
    for (const QString &raw : pieces) {
        qsizetype start = 0;
        while (start < raw.size() && raw.at(start).isSpace())
            ++start;
        const QString piece = raw.mid(start);
        const QString candidate = batch.isEmpty() ? piece : batch + joiner + piece;
        // The joiner counts too: Russian pieces of 40 and 30 make 72 with ", " and stay together,
        // while 40 and 31 make 73 and are split. The test for an empty batch lets an overlong
        // piece through without emitting an empty batch before it.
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

// --- cache -----------------------------------------------------------------------------------

QCoro::Task<> SherpaOnnxTtsService::clearCache()
{
    try {
        // m_cacheDir is empty before initialisation, and QDir would read an empty path as the
        // current directory, so this must return before anything is deleted.
        if (m_cacheDir.isEmpty() || !QFileInfo(m_cacheDir).isDir()) {
            sherpaonnx::log(
                QStringLiteral("clearCache.missing"), QStringLiteral("缓存目录不存在，无需清理: ") + m_cacheDir);
            co_return;
        }
        const QFileInfoList entries
            = QDir(m_cacheDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // Deletes the contents but keeps the folder itself, which _initService() creates. One
        // entry that cannot be removed is logged and the others are still tried.
        for (const QFileInfo &entry : entries) {
            // Links to directories are removed as links, without following them.
            const bool removed = (entry.isDir() && !entry.isSymLink())
                ? QDir(entry.absoluteFilePath()).removeRecursively()
                : QFile::remove(entry.absoluteFilePath());
            if (!removed) {
                sherpaonnx::log(QStringLiteral("clearCache.failed"),
                    QStringLiteral("删除缓存文件失败: ") + entry.absoluteFilePath() + QStringLiteral(", 错误: ")
                        + QStringLiteral("无法删除"),
                    LogLevel::warn);
            }
        }
        sherpaonnx::log(QStringLiteral("clearCache.done"), QStringLiteral("Sherpa TTS 音频缓存已清理"));
    } catch (...) {
        LogUtils::printErrorStack(QStringLiteral("清理缓存失败: ") + sherpaonnx::errorText(std::current_exception()),
            QString(), QStringLiteral("SherpaOnnxTtsService.clearCache"));
    }
}

// --- variants --------------------------------------------------------------------------------

void SherpaOnnxTtsService::setRuModelVariant(const QString &variant)
{
    // Unknown names are ignored. A known one takes effect at once, even if its model is missing;
    // synthesis then returns nothing until the model is installed.
    if (variant != QLatin1String("irina") && variant != QLatin1String("ruslan") && variant != QLatin1String("dmitri"))
        return;
    ruModelVariant.set(variant);
    if (SpService *sp = fw::Container::instance().tryFind<SpService>(); sp && sp->isInitialized())
        fw::fireAndForget(
            sp->setString(kRuVariantKey, variant), QStringLiteral("SherpaOnnxTtsService.setRuModelVariant"));
    // "irina" is the default voice under the key "ru", for which no alternative model is offered.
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
    // Works like setRuModelVariant(): the choice is applied, stored if storage is ready, and
    // followed by an offer when the model for "alt" is missing.
    zhModelVariant.set(variant);
    if (SpService *sp = fw::Container::instance().tryFind<SpService>(); sp && sp->isInitialized())
        fw::fireAndForget(
            sp->setString(kZhVariantKey, variant), QStringLiteral("SherpaOnnxTtsService.setZhModelVariant"));
    if (variant != QLatin1String("alt"))
        return;
    fw::microtask(this, [this] {
        fw::fireAndForget(
            _offerVariantIfMissing(QStringLiteral("zh_alt")), QStringLiteral("SherpaOnnxTtsService.setZhModelVariant"));
    });
}

QCoro::Task<> SherpaOnnxTtsService::_offerVariantIfMissing(QString key)
{
    QPointer<SherpaOnnxTtsService> self(this);
    const bool ready = co_await isModelReady(key);
    // The service is tested first, since it may have been destroyed during the check and the
    // prompt needs it.
    if (!self || ready)
        co_return;
    _promptDownloadVariant(key);
}

void SherpaOnnxTtsService::_promptDownloadVariant(const QString &key)
{
    SherpaDownloadDialog::showVariantPrompt(key, this);
}
