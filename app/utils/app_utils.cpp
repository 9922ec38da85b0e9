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
    if (path.isEmpty() || Api::baseUrl.isEmpty())
        return Api::baseUrl + path;
    // Servers answer "a.png" as well as "/a.png", and the base may end with a slash: either way
    // one separator, never none ("hosta.png") and never two.
    QStringView base(Api::baseUrl);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringView rest(path);
    while (rest.startsWith(QLatin1Char('/')))
        rest = rest.mid(1);
    return base.toString() + QLatin1Char('/') + rest.toString();
}
