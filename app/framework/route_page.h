#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace fw {

/// Path parameters (":id" segments) merged over the query parameters, all decoded.
using RouteParameters = QMap<QString, QString>;

/// What a route's bindings and page builder see.
struct RouteContext {
    QString name;               ///< the route pattern, e.g. "/grammarDetail/:id"; "/404" for unknown locations
    QString location;           ///< the full location as requested, query included
    RouteParameters parameters; ///< read with `parameters.value("id")`: "" when absent
    QVariant arguments;
};

using PageBuilder = std::function<QWidget *(const RouteContext &)>;
/// Registers a page's controllers and services; runs before the page is built.
using RouteBinding = std::function<void(const RouteContext &)>;

/// A route guard. Guards of a route run in ascending priority before its entry is created.
class Middleware {
public:
    virtual ~Middleware() = default;
    virtual int priority() const { return 0; }
    /// The location to open instead of `location`; nothing (or `location` itself) lets it through.
    virtual std::optional<QString> redirect(const QString &location) = 0;
};

enum class Transition {
    Default, ///< the navigator's default (a fade)
    None,
    Fade,
    Slide, ///< the new page slides in from the right; a popped page slides out to the right
};

/// One entry of the route table.
struct RoutePage {
    QString name;
    PageBuilder page;
    QList<RouteBinding> bindings;
    QList<std::shared_ptr<Middleware>> middlewares;
    Transition transition = Transition::Default;
};

} // namespace fw
