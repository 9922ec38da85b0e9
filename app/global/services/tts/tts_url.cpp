/*
 * Builds and takes apart audio addresses by plain text and QUrl accessors, without checking that
 * the result is a valid address.
 */
#include "global/services/tts/tts_url.h"

#include <QUrlQuery>

namespace ttsurl {

bool isAbsolute(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString join(const QString &base, const QString &url)
{
    if (isAbsolute(url))
        return url;
    // Slashes are trimmed on both sides of the seam, so "base//" and "//b.mp3" give "base/b.mp3";
    // an empty `url` still leaves one "/" at the end.
    QString head = base;
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    qsizetype start = 0;
    while (start < url.size() && url.at(start) == QLatin1Char('/'))
        ++start;
    return head + QLatin1Char('/') + url.mid(start);
}

QString originOf(const QUrl &url)
{
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    // QUrl reports -1 when the address has no explicit port, so a default port is left out.
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

QString pathOf(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QueryParams queryOf(const QUrl &url)
{
    QueryParams params;
    if (!url.hasQuery())
        return params;
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        params.append({key, value});
    return params;
}

} // namespace ttsurl
