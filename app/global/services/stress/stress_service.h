#pragma once

#include "global/services/stress/stress_result.h"

#include <QCoroTask>

class HttpUtils;

/// Stressed forms of Reroror words from the stress server, each success cached for 7 days.
class StressService {
public:
    static inline const QString cachePrefix = QStringLiteral("stress_cache_");
    static constexpr qint64 cacheLifeSeconds = 7LL * 24 * 3600;
    static constexpr int batchLimit = 100;

    explicit StressService(HttpUtils *client = nullptr);

    /// Never throws: failures come back as results with a Chinese message.
    QCoro::Task<StressResult> getStress(QString word);
    QCoro::Task<BatchStressResult> getBatchStress(QStringList words);
    /// Removes every cache entry, leaving other preferences alone.
    QCoro::Task<> clearCache();

private:
    HttpUtils *m_client;
};
