#pragma once

#include "framework/completion.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class QNetworkAccessManager;
class QNetworkDiskCache;

/// What one image load gave: the picture, or why there is none.
struct ImageLoadResult {
    QImage image;
    QString error;

    bool ok() const { return !image.isNull(); }
};

/// The one loader behind every network picture of the app: a process-wide network manager with
/// a disk cache in the temp folder, a memory cache of decoded pictures, one download per address
/// at a time, and up to 3 retries 100 ms apart. Decoding runs off the UI thread.
///
/// Loads never throw: every failure (network error, bad status, time-out, bytes that are not a
/// picture, an oversized body) ends with a null image and an error text.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr int maxRetries = 3;
    static constexpr int retryDelayMs = 100;
    /// Bodies larger than this are refused: no picture the app shows comes near it.
    static constexpr qint64 maxBodyBytes = 32 * 1024 * 1024;

    /// The shared loader, created on first use and owned by the application object.
    static NetworkImageCache &instance();
    /// Ends the loader and its network thread while the application object still exists.
    static void releaseInstance();

    /// Loads the picture at `url` (memory cache, then disk cache or network).
    QCoro::Task<ImageLoadResult> load(QUrl url);
    /// Decodes a local picture file off the UI thread.
    static QCoro::Task<ImageLoadResult> loadFile(QString path);

    /// Completes a server address through the installed resolver, by default
    /// `AppUtils::appendHost` (unchanged when it starts with "http", else after `Api::baseUrl`).
    static QString resolveUrl(const QString &address);
    static void setHostResolver(std::function<QString(const QString &)> resolver);

    /// Inactivity limit of one download attempt (default 15 s).
    void setAttemptTimeoutMs(int ms) { m_attemptTimeoutMs = ms; }
    int attemptTimeoutMs() const { return m_attemptTimeoutMs; }
    /// Forgets the decoded pictures (the disk cache stays).
    void clearMemory() { m_memory.clear(); }
    /// Forgets decoded pictures and the disk cache.
    void clearAll();

    QNetworkAccessManager *manager() const { return m_manager; }

private:
    explicit NetworkImageCache(QObject *parent = nullptr);

    /// One download: its result, and whether another try could change it.
    struct Attempt {
        ImageLoadResult result;
        bool retryable = false;
    };

    QCoro::Task<ImageLoadResult> fetchWithRetries(QUrl url);
    QCoro::Task<Attempt> fetchOnce(QUrl url);
    static QCoro::Task<ImageLoadResult> decode(QByteArray bytes);

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkDiskCache *m_disk = nullptr;
    QCache<QString, QImage> m_memory;
    QHash<QString, fw::Completion<ImageLoadResult>> m_inFlight;
    int m_attemptTimeoutMs = 15000;
};
