#pragma once

#include "global/services/stress/stress_result.h"

#include <QCoroTask>

class HttpUtils;

/// Stressed forms of Reroror words from the stress server, each success cached for 7 days.
///
/// The cache keeps at most `maxCacheEntries` words: storing one more drops the oldest entries.
/// The connectivity check before each lookup gives up after `probeLimitMs` (then "no network"),
/// and an answer that never came shows the network error text rather than the transport's.
/// Asking for a word whose lookup is on its way waits for that lookup's answer instead of sending
/// the same request again.
class StressService {
public:
    static inline const QString cachePrefix = QStringLiteral("stress_cache_");
    static constexpr qint64 cacheLifeSeconds = 7LL * 24 * 3600;
    static constexpr int batchLimit = 100;
    static constexpr int maxCacheEntries = 500;
    static constexpr qint64 probeLimitMs = 3000;

    explicit StressService(HttpUtils *client = nullptr);

    /// Never throws: failures come back as results with a Chinese message.
    QCoro::Task<StressResult> getStress(QString word);
    QCoro::Task<BatchStressResult> getBatchStress(QStringList words);
    /// Like `getStress`, but every word asked this way in one turn of the event loop (the cells
    /// of one table) goes out in one batch call, up to `batchLimit` words a call. Cached words
    /// send nothing, and a word already on its way waits for that answer.
    QCoro::Task<StressResult> getStressInBatch(QString word);
    /// Removes every cache entry, leaving other preferences alone.
    QCoro::Task<> clearCache();
    /// Words whose lookup is still on its way (others asking for them wait for that answer).
    static qsizetype lookupsOnTheirWay();

private:
    QCoro::Task<StressResult> _lookUp(QString word, QString trimmed);
    /// The batch request itself, after the connectivity check.
    QCoro::Task<BatchStressResult> _postBatch(QStringList words);
    /// Answers the words gathered in one turn and wakes everyone waiting for them.
    static QCoro::Task<> _sendGathered(HttpUtils *client, QStringList words);

    HttpUtils *m_client;
};
