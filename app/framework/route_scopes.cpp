/*
 * Connects the two through callbacks: the container asks for the scope key being built, and a
 * disposed scope releases its registrations.
 */
#include "framework/route_scopes.h"

#include "framework/container.h"
#include "framework/navigator.h"

#include <QPointer>

namespace fw {

void bindContainerToNavigator(Container &container, Navigator &navigator)
{
    // The container may outlive the navigator; its provider then returns an empty key.
    QPointer<Navigator> nav(&navigator);
    container.setScopeProvider([nav]() { return nav ? nav->buildingScopeKey() : QString(); });
    QObject::connect(&navigator, &Navigator::scopeDisposed, &navigator,
                     [&container](const QString &key) { container.releaseScope(key); });
}

} // namespace fw
