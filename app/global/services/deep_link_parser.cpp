/*
 * Turns a link into a ParsedDeepLink by checking the scheme, joining host and path into one path
 * and matching that against the known pages. It touches no state, and a result is returned for bad
 * input too, with the reason in its kind.
 */
#include "global/services/deep_link_parser.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The order is the priority: the first key present wins, even with an empty value, so "?q=&word=a"
// gives no word.
const QStringList kWordKeys{ QStringLiteral("q"), QStringLiteral("query"), QStringLiteral("word"),
    QStringLiteral("text") };

QString describeQuery(const QUrlQuery &query)
{
    QStringList parts;
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        parts << item.first + QStringLiteral(": ") + item.second;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString queryValue(const QUrlQuery &query, const QString &key)
{
    return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QString();
}

} // namespace

ParsedDeepLink ParsedDeepLink::parse(const QString &link)
{
    ParsedDeepLink parsed;
    const QUrl uri(link, QUrl::StrictMode);
    if (!uri.isValid()) {
        parsed.error = uri.errorString();
        return parsed;
    }
    parsed.scheme = uri.scheme().toLower();
    if (parsed.scheme != QLatin1String("zorvik") && parsed.scheme != QLatin1String("reroror")) {
        parsed.kind = Kind::foreignScheme;
        return parsed;
    }

    parsed.host = uri.host();
    parsed.originalPath = uri.path(QUrl::FullyDecoded);
    QString path = parsed.originalPath;
    // A link without slashes, such as "zorvik:dictionary", has a bare path and gets its slash
    // here.
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!parsed.host.isEmpty() && !path.startsWith(QLatin1Char('/') + parsed.host))
        path.prepend(QLatin1Char('/') + parsed.host);
    parsed.path = path;
    const QUrlQuery query(uri);
    parsed.queryText = describeQuery(query);

    if (path == QLatin1String("/dictionary") || path == QLatin1String("/query") || path.isEmpty()) {
        parsed.kind = Kind::dictionary;
        // QUrlQuery has decoded the value once; decoding again would turn a literal "%41" into "A".
        for (const QString &key : kWordKeys) {
            if (query.hasQueryItem(key)) {
                parsed.word = queryValue(query, key).left(maxQueryLength);
                break;
            }
        }
        return parsed;
    }
    const QString invitePrefix = QStringLiteral("/invite/");
    if (path.startsWith(invitePrefix)) {
        parsed.code = path.mid(invitePrefix.size()).left(maxInviteCodeLength);
        if (parsed.code.isEmpty()) {
            parsed.kind = Kind::emptyInvite;
            return parsed;
        }
        parsed.kind = Kind::invite;
        parsed.makeUpDate = queryValue(query, QStringLiteral("makeUpDate")).left(maxInviteExtraLength);
        parsed.challengeId = queryValue(query, QStringLiteral("challengeId")).left(maxInviteExtraLength);
        return parsed;
    }
    parsed.kind = Kind::unknownPath;
    return parsed;
}
