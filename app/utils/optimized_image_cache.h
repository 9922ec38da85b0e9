#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

/// Process-wide decoded images by key; the settings' cache clearing empties it.
class OptimizedImageCache {
public:
    static OptimizedImageCache &instance();

    void insert(const QString &key, const QImage &image);
    QImage find(const QString &key) const { return m_images.value(key); }
    int size() const { return int(m_images.size()); }
    void clearCache();

private:
    QHash<QString, QImage> m_images;
    QSet<QString> m_keys;
};
