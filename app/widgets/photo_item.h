#pragma once

#include <QList>
#include <QString>

/// One picture of the photo browser: a server address (absolute or relative) or a local file.
/// Exactly one is normally set; the file wins when both are.
struct PhotoItem {
    QString url;
    QString filePath;

    bool operator==(const PhotoItem &other) const = default;
};
