/*
 * Finds the posters' pictures and the download address they show. Bytes and images both go through
 * path(), where an override wins over the built-in resource, and decoded images are kept by path
 * for the life of the process.
 */
#include "utils/share_poster/poster_assets.h"

#include <QFile>
#include <QHash>
#include <QUrl>

namespace {

QHash<int, QString> &overrides()
{
    static QHash<int, QString> map;
    return map;
}

QHash<QString, QImage> &decoded()
{
    static QHash<QString, QImage> cache;
    return cache;
}

} // namespace

QString PosterAssets::name(Asset asset)
{
    switch (asset) {
    case Asset::appLogo:
        return QStringLiteral("lib/assets/images/app_logo_4x.jpg");
    case Asset::logo:
        return QStringLiteral("assets/img/logo.png");
    case Asset::qr:
        return QStringLiteral("assets/img/qr.png");
    }
    return {};
}

QString PosterAssets::path(Asset asset)
{
    const auto it = overrides().constFind(int(asset));
    if (it != overrides().constEnd())
        return *it;
    return QStringLiteral(":/") + name(asset);
}

void PosterAssets::overridePath(Asset asset, const QString &path)
{
    overrides().insert(int(asset), path);
}

void PosterAssets::resetPaths()
{
    overrides().clear();
}

std::optional<QByteArray> PosterAssets::bytes(Asset asset)
{
    QFile file(path(asset));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    // An empty file counts as missing.
    if (data.isEmpty())
        return std::nullopt;
    return data;
}

QImage PosterAssets::image(Asset asset)
{
    const QString where = path(asset);
    // Keyed by path, not by asset: a new override loads its own picture, and resetting the paths
    // finds the earlier one again.
    auto it = decoded().constFind(where);
    if (it != decoded().constEnd())
        return *it;
    QImage picture;
    if (const auto data = bytes(asset))
        picture = QImage::fromData(*data);
    // A null image from a missing or undecodable file is stored too, so that path is not tried
    // again.
    decoded().insert(where, picture);
    return picture;
}

QString PosterAssets::downloadPageUrl()
{
    // An unset or blank variable falls back to the default address.
    const QString value = qEnvironmentVariable("ZORVIK_DOWNLOAD_URL").trimmed();
    return value.isEmpty() ? QStringLiteral("https://www.zorvik.app/download") : value;
}

QString PosterAssets::downloadHost()
{
    const QString host = QUrl(downloadPageUrl()).host();
    // An address without a scheme parses with no host, so its whole text is returned instead.
    return host.isEmpty() ? downloadPageUrl() : host;
}
