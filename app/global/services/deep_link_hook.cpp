/*
 * Keeps one process-wide resolver through which routing code reaches the link service.
 */
#include "global/services/deep_link_hook.h"

namespace {
DeepLinkHook::Handler &resolver()
{
    static DeepLinkHook::Handler r;
    return r;
}
} // namespace

bool DeepLinkHook::isDeepLink(const QString &route)
{
    return route.startsWith(QLatin1String("zorvik://")) || route.startsWith(QLatin1String("reroror://"));
}

void DeepLinkHook::setHandler(Handler r)
{
    resolver() = std::move(r);
}

std::function<QCoro::Task<>(QString)> DeepLinkHook::handler()
{
    const Handler &r = resolver();
    // The resolver is asked anew each time, so the answer follows the current registration.
    return r ? r() : nullptr;
}
