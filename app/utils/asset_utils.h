#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <QCoroTask>

#include <optional>

/// The pixel size of an image, from the built-in assets or from disk.
class AssetUtils {
public:
    /// A path starting with "assets/" is read from the built-in resources (":/assets/..."), any
    /// other from disk; decoding runs off the UI thread. None when the file cannot be read or is
    /// no image this build can decode.
    static QCoro::Task<std::optional<QSizeF>> getImageSizeFromPath(QString path);
    /// Decodes the whole image (a header alone could hide a broken body).
    static std::optional<QSizeF> getImageSizeFromBytes(const QByteArray &bytes);
};
