#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

/// The packaged pictures the posters and page images draw, read by asset path. Tests point an
/// asset at another file (or at nothing) to exercise the fall-backs.
class PosterAssets {
public:
    enum class Asset { appLogo, logo, qr };

    /// The asset's name in the bundle ("lib/assets/images/app_logo_4x.jpg", "assets/img/logo.png",
    /// "assets/img/qr.png").
    static QString name(Asset asset);
    /// Where it is read from: the resource of that name unless overridden.
    static QString path(Asset asset);
    static void overridePath(Asset asset, const QString &path);
    static void resetPaths();

    /// The file's bytes; none when it cannot be read or is empty.
    static std::optional<QByteArray> bytes(Asset asset);
    /// The decoded picture (cached per path); null when it cannot be loaded.
    static QImage image(Asset asset);

    /// The app's download page, ending the share texts ("ZORVIK_DOWNLOAD_URL").
    static QString downloadPageUrl();
    /// Its host name, printed under the QR codes.
    static QString downloadHost();
};
