#include "global/services/deep_link_service.h"

#include "framework/clock.h"
#include "utils/log_utils.h"

namespace {
const QString kTag = QStringLiteral("DeepLinkService");
}

bool DeepLinkService::isDeepLink(const QString &text)
{
    return text.startsWith(QLatin1String("zorvik://")) || text.startsWith(QLatin1String("reroror://"));
}

QStringList &DeepLinkService::launchLinks()
{
    static QStringList links;
    return links;
}

void DeepLinkService::setLaunchLinks(QStringList links)
{
    launchLinks() = std::move(links);
}

void DeepLinkService::clearPendingLink()
{
    link.set(QString());
}

void DeepLinkService::onInit()
{
    fw::Clock::instance().singleShot(listenDelayMs, this, [this] { _startListening(); });
}

void DeepLinkService::_startListening()
{
    m_listening = true;
    QStringList &links = launchLinks();
    if (links.isEmpty())
        return;
    const QString first = links.takeFirst();
    LogUtils::printLog(kTag, QStringLiteral("收到深度链接: ") + first);
    link.set(first);
}
