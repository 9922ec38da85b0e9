/*
 * Lets a location through when a registered AuthService reports a signed-in user, and otherwise
 * answers with the sign-in route built from that location.
 */
#include "global/ensure_auth_middleware.h"

#include "config/routes.h"
#include "framework/container.h"
#include "global/auth_service.h"

std::optional<QString> EnsureAuthMiddleware::redirect(const QString &location)
{
    return redirectDelegate(location);
}

QString EnsureAuthMiddleware::redirectDelegate(const QString &location) const
{
    const AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    if (auth && auth->isLoggedIn.value())
        return location;
    return Routes::loginThen(location);
}
