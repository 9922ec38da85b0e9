#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

/// The road from routing to the deep-link service. The routing callback and the not-found page
/// hand links in the application's schemes here; `App` installs the handler that reaches the
/// registered service, tests install their own.
class DeepLinkHook {
public:
    /// Null when no deep-link service is registered.
    using Handler = std::function<std::function<QCoro::Task<>(QString)>()>;

    /// Whether `route` starts with "zorvik://" or "reroror://" (case-sensitive).
    static bool isDeepLink(const QString &route);

    static void setHandler(Handler resolver);
    /// The handler of the registered service, or null when there is none.
    static std::function<QCoro::Task<>(QString)> handler();
};
