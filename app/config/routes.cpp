#include "config/routes.h"

#include <QUrl>

namespace Routes {

QString loginThen(const QString &target)
{
    // Unreserved characters stay; everything else is percent-encoded, then %20 reads as "+".
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(target));
    encoded.replace(QStringLiteral("%20"), QStringLiteral("+"));
    return login + QStringLiteral("?then=") + encoded;
}

bool isLoginThenTarget(const QString &location)
{
    const QString path = location.section(QLatin1Char('?'), 0, 0);
    return path == translate || path == vocabularyStore;
}

QString announcementDetailWithId(const QString &id)
{
    // The id comes from the server: a "/", "?" or "#" in it must not change the route.
    return QStringLiteral("/announcementDetail/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString grammarDetailWithId(const QString &id)
{
    return QStringLiteral("/grammarDetail/") + id;
}

QString progressiveLearningWithId(const QString &vocabularyBookId)
{
    return QStringLiteral("/progressive-learning/") + vocabularyBookId;
}

} // namespace Routes
