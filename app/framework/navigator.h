#pragma once

#include "framework/completion.h"
#include "framework/route_page.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QAbstractAnimation;

namespace fw {

enum class RoutingAction { Push, Pop, Replace, ReplaceAll };

/// One routing change, as the routing callback sees it.
struct Routing {
    QString current;  ///< location of the new top entry
    QString previous; ///< location of the top entry before the change
    QVariant arguments;
    RoutingAction action = RoutingAction::Push;
    bool isBack = false;
};

/// The named-route stack: resolves locations against the route table, runs guards and bindings,
/// builds pages into a host and hands each pushed route's pop result back to whoever opened it.
///
/// Every entry has a scope key ("route#<n>:<name>"). The container ties registrations to
/// `currentScopeKey()` and releases them on `scopeDisposed`, which comes after the entry's page
/// has been deleted. A navigation requested while another is being built (from a binding, a page
/// builder or the routing callback) runs right after it.
class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    /// The application's navigator, created on first use and owned by the application object.
    static Navigator &instance();

    /// Pages are added to `host` (not owned) and shown one at a time; without a host they stay parentless.
    void setHost(QStackedWidget *host);
    QStackedWidget *host() const { return m_host; }

    void setRoutes(QList<RoutePage> routes);
    /// The page for locations outside the table; its name is always "/404". The default shows "/404".
    void setUnknownRoute(RoutePage page);
    void setRoutingCallback(std::function<void(const Routing &)> callback);
    void setAnimationsEnabled(bool enabled) { m_animationsEnabled = enabled; }

    /// Pushes `location`; completes with the value given to `back` when that entry is popped, or
    /// an empty value when it leaves the stack any other way (or could not be built).
    QCoro::Task<QVariant> toNamed(QString location, QVariant arguments = {});
    /// Pushes a page that is not in the route table.
    QCoro::Task<QVariant> to(PageBuilder page, QList<RouteBinding> bindings = {}, QVariant arguments = {},
                             QString name = {}, Transition transition = Transition::Default);
    /// Replaces the top entry with `location`.
    QCoro::Task<QVariant> offNamed(QString location, QVariant arguments = {});
    /// Replaces the whole stack with `location`.
    QCoro::Task<QVariant> offAllNamed(QString location, QVariant arguments = {});
    /// Pushes `location`, then removes the entries below it down to the first whose location
    /// satisfies `keep` (all of them when none does).
    QCoro::Task<QVariant> offNamedUntil(QString location, std::function<bool(const QString &location)> keep,
                                        QVariant arguments = {});
    /// Pops the top entry with `result`. The last entry is never popped: returns false and logs.
    bool back(QVariant result = {});
    bool canBack() const;

    /// Location of the top entry ("" when empty), as requested (an unknown location keeps its text).
    QString currentRoute() const;
    /// Route name (pattern) of the top entry; "/404" for unknown locations.
    QString currentName() const;
    /// The top location before the last change, like the routing record's `previous`.
    QString previousRoute() const { return m_previous; }
    QStringList stackNames() const;
    QStringList stackLocations() const;
    RouteParameters parameters() const;
    QVariant arguments() const;
    QWidget *currentPage() const;

    /// The scope of the entry being built, else of the top entry; "" when the stack is empty.
    QString currentScopeKey() const;
    /// The scope of the entry whose bindings or page are being built; "" otherwise.
    QString buildingScopeKey() const { return m_building; }

Q_SIGNALS:
    void routeChanged(const fw::Routing &routing);
    /// `back` was asked to pop the top entry (scope `scopeKey`); comes before the entry leaves,
    /// and also when it is the last one and stays.
    void popRequested(const QString &scopeKey);
    void scopeDisposed(const QString &key);

private:
    struct Entry;
    struct Resolved {
        RoutePage page;
        RouteContext context;
    };
    enum class Placement { Push, ReplaceTop, ReplaceAll, PushUntil };

    Completion<QVariant> navigate(Placement placement, QString location, QVariant arguments,
                                  std::function<bool(const QString &)> keep = {},
                                  std::optional<RoutePage> unnamed = std::nullopt);
    void run(std::function<void()> operation);
    Resolved resolve(const QString &location);
    std::unique_ptr<Entry> createEntry(const RoutePage &page, RouteContext context, const Completion<QVariant> &result);
    /// `begun`: the change already on the screen from `leaving`, else null.
    void place(std::unique_ptr<Entry> entry, Placement placement, const std::function<bool(const QString &)> &keep,
        const QPixmap &leaving, QAbstractAnimation *begun);
    void dispose(std::unique_ptr<Entry> entry, QVariant result);
    void notify(RoutingAction action, const QString &previous, bool isBack);
    QPixmap snapshot() const;
    void showTop(const QPixmap &leaving, Transition transition, bool isBack, QAbstractAnimation *begun = nullptr);

    QPointer<QStackedWidget> m_host;
    QList<RoutePage> m_routes;
    RoutePage m_unknown;
    std::function<void(const Routing &)> m_callback;
    std::vector<std::unique_ptr<Entry>> m_stack;
    QString m_previous;
    QString m_building;
    quint64 m_nextId = 1;
    bool m_busy = false;
    bool m_animationsEnabled = true;
    std::deque<std::function<void()>> m_queued;
    QList<QPointer<QWidget>> m_leaving;
};

} // namespace fw

Q_DECLARE_METATYPE(fw::Routing)
