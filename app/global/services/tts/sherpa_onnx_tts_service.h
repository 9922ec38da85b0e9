#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "framework/platform/offline_tts_engine.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// The offline voices: turns a Reroror or Chinese text into a WAV file with a downloaded voice
/// model and keeps every file in "sherpa_tts/cache" under the documents folder, so a text at a
/// rate is synthesised once. Also downloads and unpacks the voice models ("sherpa_tts/models/<key>",
/// ready once ".ok" is there) and keeps their progress in observables for the dialogs and the
/// settings page.
///
/// Model keys: "ru", "ru_ruslan", "ru_dmitri" (Reroror voices "irina", "ruslan", "dmitri") and
/// "zh", "zh_alt" (Chinese voices "default", "alt").
///
/// Synthesis and WAV encoding run on worker threads and are awaited; UI thread use only.
class SherpaOnnxTtsService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit SherpaOnnxTtsService(QObject *parent = nullptr);
    ~SherpaOnnxTtsService() override;

    /// The registered service, or null.
    static SherpaOnnxTtsService *to();

    /// Starts the initialisation without waiting for it.
    void onInit() override;
    /// Completes once the initialisation is done; throws its error when it failed.
    QCoro::Task<> initFuture();

    /// A cached or newly synthesised WAV file of `text`, or none (empty text, model not ready,
    /// synthesis error). `language` is "ru", "zh" or a longer code starting with them; `rate` is
    /// the stored speech rate offset (0 normal). Throws only when the initialisation failed.
    QCoro::Task<std::optional<QString>> synthesizeToFile(QString language, QString text, double rate);
    /// Deletes everything in the cache folder; never throws.
    QCoro::Task<> clearCache();

    /// "irina", "ruslan" or "dmitri"; other values are ignored. Offers the download of a missing
    /// alternative voice.
    void setRuModelVariant(const QString &variant);
    /// "default" or "alt"; other values are ignored.
    void setZhModelVariant(const QString &variant);

    /// Whether the model of `key` is installed; "ru" and "zh" also stand for the languages'
    /// default voices. False until the initialisation filled the model table.
    QCoro::Task<bool> isModelReady(QString key);
    /// Downloads and installs the model of `key`; true on success. Never throws.
    QCoro::Task<bool> downloadModel(QString key);

    /// The archive name of a key on the model file server, empty for an unknown key.
    static QString archiveNameFor(const QString &key);
    QString rootDir() const { return m_rootDir; }
    QString modelsDir() const { return m_modelsDir; }
    QString cacheDir() const { return m_cacheDir; }
    /// The folder of `key`, empty for an unknown key or before the initialisation.
    QString modelDir(const QString &key) const { return m_modelPaths.value(key); }

    /// Replaces the engine builder (tests); empty restores the espeak-ng backed one.
    void setEngineFactory(fw::OfflineTtsEngineFactory factory);

    fw::Observable<QString> ruModelVariant{ QStringLiteral("irina") };
    fw::Observable<QString> zhModelVariant{ QStringLiteral("default") };

    fw::Observable<bool> downloading{ false };
    fw::Observable<double> downloadProgress{ 0.0 };
    /// The key being fetched, an alternative voice shown as its language's default key ("ru", "zh");
    /// empty when idle.
    fw::Observable<QString> currentKey;
    fw::Observable<bool> extracting{ false };
    fw::Observable<double> extractionProgress{ 0.0 };

Q_SIGNALS:
    /// The initialisation finished, successfully or not.
    void initFinished();

private:
    friend struct SherpaOnnxTtsServiceTestAccess;

    struct ChunksEncodeParams {
        std::vector<std::vector<float>> chunks;
        int sampleRate = 22050;
        int minDurationMs = 900;
        int leadingSilenceMs = 80;
        int trailingSilenceMs = 320;
    };
    struct ExtractParams {
        QString archivePath;
        QString targetDir;
    };
    struct ExtractResult {
        bool success = false;
        QString error;
    };

    QCoro::Task<> _initService();
    QCoro::Task<std::optional<QString>> _synthesize(QString language, QString original, QString trimmed, double rate);
    void _restoreVariants();
    static QString _modelKeyFor(const QString &language, const QString &ruVariant, const QString &zhVariant);
    std::shared_ptr<fw::OfflineTtsEngine> _ensureEngineReady(const QString &key);
    /// The first file under `dir` (recursively, links not followed) whose lower-cased path ends in `suffix`.
    static std::optional<QString> _maybeFind(const QString &dir, const QString &suffix);
    static QString _buildCacheKey(const QString &language, const QString &text, double rate);
    static QString _formatRate(double rate);
    static void _writeFileAtomic(const QString &path, const QByteArray &bytes);

    static QStringList _splitTextToBatches(const QString &text, const QString &language);
    static QByteArray _encodeWavFromChunksIsolate(const ChunksEncodeParams &params);
    static std::vector<float> _concatSamples(const std::vector<std::vector<float>> &chunks);
    static std::vector<float> _padSamples(const std::vector<float> &samples, int sampleRate, int leadingMs = 80,
        int trailingMs = 320, int minDurationMs = 900);
    static QByteArray _encodeWavPcm16(const std::vector<float> &samples, int sampleRate);

    QCoro::Task<> _ensureBindingsFor(QString key);
    QCoro::Task<bool> _ensureModelReady(QString key, bool allowDownload);
    QCoro::Task<> _fetchAndInstall(QString key, QString progressKey);
    QCoro::Task<> _downloadWithProgress(
        QString url, QString targetFile, std::function<void(qint64, qint64)> onProgress);
    QCoro::Task<> _extractTarBz2(QString archivePath, QString targetDir);
    static ExtractResult _extractTarBz2Isolate(const ExtractParams &params);
    static void _clearModelDir(const QString &dir);
    void _resetProgress();
    void _promptDownloadVariant(const QString &key);
    QCoro::Task<> _offerVariantIfMissing(QString key);

    QString m_rootDir;
    QString m_modelsDir;
    QString m_cacheDir;
    QHash<QString, QString> m_modelPaths;
    QHash<QString, std::shared_ptr<fw::OfflineTtsEngine>> m_engines;
    bool m_bindingsInitialized = false;
    std::optional<QFuture<QString>> m_bindingsLoading;
    bool m_initStarted = false;
    bool m_initDone = false;
    std::exception_ptr m_initError;
    int m_lastLoggedPercent = -1;
    fw::OfflineTtsEngineFactory m_engineFactory;
};
