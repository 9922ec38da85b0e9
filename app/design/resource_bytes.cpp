/*
 * Looks up an embedded resource, then either inflates it or wraps its mapped bytes, which a later
 * write detaches into a copy.
 */
#include "design/resource_bytes.h"

#include <QResource>

QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
}
