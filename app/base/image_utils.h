#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

/// Shrinking pictures before an upload, and fetching a picture's bytes by URL.
class ImageUtils {
public:
    static constexpr int maxCompressWidth = 720;
    static constexpr int jpegQuality = 80;
    static constexpr qint64 downloadLimitMs = 10000;

    /// Writes a copy of at most 720 pixels wide to `targetPath` (JPEG unless the target ends with
    /// ".png"); true only when the copy is strictly smaller than the source, else the copy is
    /// removed. Failures are logged under "compressImg" and give false. Work runs off the UI thread.
    static QCoro::Task<bool> compressImg(QString sourcePath, QString targetPath);

    /// The width the copy gets: the source's own below 720, else 720.
    static int targetWidth(double sourceWidth);

    /// The picture's bytes: a relative address is taken from the production server (not the one
    /// the developer page may have chosen). None on any failure.
    static QCoro::Task<std::optional<QByteArray>> getImageUint8ListFromUrl(QString url);
};
