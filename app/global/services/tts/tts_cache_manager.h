#pragma once

#include "framework/lifecycle.h"
#include "utils/shared_completion.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// The disk cache of synthesised audio under documents "tts_cache", keyed by
/// `generateCacheKey`. One download per key however many callers ask at once; download starts
/// are paced at three per sliding second. Only files that begin like audio are cached or handed
/// out. No size or age limit: files stay until `clearCache`.
class TtsCacheManager : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// Writes the file and gives its path, or nothing. May throw: the error reaches the callers.
    using Downloader = std::function<QCoro::Task<std::optional<QString>>()>;

    static constexpr int maxStartsPerSecond = 3;
    static constexpr qint64 paceWindowMs = 1000;

    explicit TtsCacheManager(QObject *parent = nullptr);
    ~TtsCacheManager() override;

    /// The registered cache; throws fw::ServiceNotFound when there is none.
    static TtsCacheManager &to();

    /// MD5 (32 lower-case hex digits) of "text:language:voice:rate:1.0:1.0" in UTF-8, the rate
    /// printed with at least one decimal (0.0, -0.25).
    static QString generateCacheKey(const QString &text, const QString &language, const QString &voice, double rate);
    /// Whether `head` (the first bytes of a file) starts like audio: RIFF/WAVE, ID3 or an MPEG
    /// frame sync, OggS, fLaC, or an MP4 "ftyp" box.
    static bool looksLikeAudio(const QByteArray &head);
    /// Whether the file is a complete-looking audio file (non-empty, audio header, a WAV whose data
    /// fits the file).
    static bool isUsableAudioFile(const QString &path);

    void onInit() override;

    QCoro::Task<bool> isCached(QString key);
    QCoro::Task<std::optional<QString>> getAudioFromCache(QString key);
    QCoro::Task<std::optional<QString>> getOrDownloadAudio(QString key, Downloader downloader);
    /// Records `path` under `key` (no file check).
    QCoro::Task<> cacheAudio(QString key, QString path);
    QCoro::Task<> clearCache();
    void cancelAllDownloadingTasks();

    /// Writes `bytes` as the key's file ("<key>.<extension>") atomically (temporary file, then
    /// rename) and gives its path; nothing when the bytes are not audio or the write fails. For
    /// downloaders that fetch bytes.
    QCoro::Task<std::optional<QString>> writeAudioFile(QString key, QByteArray bytes, QString extension);
    /// The path the key's file gets ("<folder>/<key>.<extension>"); empty before initialisation.
    QString filePathFor(const QString &key, const QString &extension = QStringLiteral("mp3")) const;

    /// Both known once the folder has been read: after the first frame or the first lookup.
    std::optional<QString> cacheDirectory() const { return m_cacheDir; }
    int cachedCount() const { return int(m_files.size()); }
    bool isDownloading(const QString &key) const { return m_downloads.contains(key); }

private:
    void _readFolderOnce();
    QCoro::Task<> _initCacheDirectory();
    void _restoreCacheFromDisk();
    QCoro::Task<bool> _ensureCacheDirectoryExists();
    QCoro::Task<> _enforceRateLimit();
    void dropOldStarts(qint64 nowMs);
    void finishDownload(const QString &key, const SharedCompletion<std::optional<QString>> &completion);

    bool m_folderRead = false;
    std::optional<QString> m_cacheDir;
    QHash<QString, QString> m_files;
    QHash<QString, SharedCompletion<std::optional<QString>>> m_downloads;
    QList<qint64> m_startTimes;
};
