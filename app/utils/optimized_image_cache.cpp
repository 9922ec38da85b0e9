/*
 * Keeps the image table and its key set in step: an insert writes both, a clear empties both.
 */
#include "utils/optimized_image_cache.h"

OptimizedImageCache &OptimizedImageCache::instance()
{
    static OptimizedImageCache cache;
    return cache;
}

void OptimizedImageCache::insert(const QString &key, const QImage &image)
{
    m_images.insert(key, image);
    m_keys.insert(key);
}

void OptimizedImageCache::clearCache()
{
    m_images.clear();
    m_keys.clear();
}
