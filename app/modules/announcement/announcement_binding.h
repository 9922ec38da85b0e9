#pragma once

#include "framework/route_page.h"

#include <memory>
#include <optional>

/// Registers the list page's controller lazily: it is built at its first lookup, by the page.
class AnnouncementBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};

/// The guard of "/announcement" (priority 0); it lets every request through.
class AnnouncementMiddleware : public fw::Middleware {
public:
    int priority() const override { return 0; }
    std::optional<QString> redirect(const QString &) override { return std::nullopt; }
};
