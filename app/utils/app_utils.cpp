#include "utils/app_utils.h"

#include "config/api.h"
#include "config/app_package_info.h"

#include <QCryptographicHash>

QString AppUtils::buildSignatureHash(const QString &timestamp)
{
    const QString &signature = AppPackageInfo::current().buildSignature;
    if (signature.isEmpty() || timestamp.isEmpty())
        return {};
    const QByteArray digest = QCryptographicHash::hash((signature + timestamp).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

QString AppUtils::appendHost(const QString &path)
{
    if (path.startsWith(QLatin1String("http")))
        return path;
    return Api::baseUrl + path;
}
