#pragma once

#include "framework/route_page.h"

/// Sends a signed-out user to the sign-in page first, keeping the requested location in the
/// query parameter "then". Without a registered AuthService nobody counts as signed in.
class EnsureAuthMiddleware : public fw::Middleware {
public:
    int priority() const override { return 0; }
    std::optional<QString> redirect(const QString &location) override;

    /// The route to open instead of `location`, or `location` itself.
    QString redirectDelegate(const QString &location) const;
};
