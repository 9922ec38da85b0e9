/*
 * Holds the single configuration object, built on first use, and applies its limit to Qt's pixmap
 * cache.
 */
#include "modules/splash/performance_config.h"

#include <QPixmapCache>

PerformanceConfig &PerformanceConfig::instance()
{
    static PerformanceConfig config;
    return config;
}

void PerformanceConfig::configureForDevice()
{
    // QPixmapCache counts in kilobytes, so the constant, 25 * 1024 = 25600, is passed without
    // conversion.
    QPixmapCache::setCacheLimit(imageCacheKilobytes);
}
