/*
 * Keeps a stack of routes and shows the page of the top one in a QStackedWidget. Navigation and
 * back calls go through one queue, so a request made while another is being handled waits its
 * turn. Opening a route resolves its location against the route table and the guards, builds the
 * entry, puts it on the stack, switches the host, and then lets go of the entries it replaced. The
 * result of a route travels in its Completion, which is fulfilled when the entry leaves the stack
 * or could not be built. The host is optional: without one the stack still changes and pages are
 * still built, but nothing is shown or animated.
 */
#include "framework/navigator.h"

#include "framework/async.h"
#include "framework/first_paint.h"
#include "framework/log_sink.h"
#include "framework/page_transition.h"
#include "framework/picture.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace fw {

namespace {

constexpr int kMaxRedirects = 10;
// Set on a page once its first paint is on the screen.
const char *const shownOnScreen = "fw.shownOnScreen";
const QString kUnknownName = QStringLiteral("/404");

// Plus signs are replaced before percent decoding, so an encoded plus survives: with plusIsSpace,
// "a+b%2Bc" becomes "a b+c".
QString decode(QString text, bool plusIsSpace)
{
    if (plusIsSpace)
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString pathOf(const QString &location)
{
    for (qsizetype i = 0; i < location.size(); ++i) {
        if (location[i] == QLatin1Char('?') || location[i] == QLatin1Char('#'))
            return location.left(i);
    }
    return location;
}

// Collects the pairs between '?' and '#': "/a?x=1&y#z" gives x = "1" and y with a null string. No
// '?' gives an empty result.
RouteParameters queryOf(const QString &location)
{
    RouteParameters out;
    const qsizetype start = location.indexOf(QLatin1Char('?'));
    if (start < 0)
        return out;
    QString query = location.mid(start + 1);
    query.truncate(query.indexOf(QLatin1Char('#')) < 0 ? query.size() : query.indexOf(QLatin1Char('#')));
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // The split is at the first '=', so "k=a=b" gives k the value "a=b". Decoding comes after
        // the splitting, which lets an encoded '&' or '=' be part of a key or value.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = decode(eq < 0 ? pair : pair.left(eq), true);
        out.insert(key, eq < 0 ? QString() : decode(pair.mid(eq + 1), true));
    }
    return out;
}

// Matches the path segments of a location against a pattern; returns the number of literal
// segments (the more, the better the match) or -1.
int matchPattern(const QString &pattern, const QStringList &given, RouteParameters *parameters)
{
    // Empty segments are dropped on both sides, so "/user/" matches "/user", and the pattern "/"
    // has no segments and matches just the root with a score of 0.
    const QStringList wanted = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (wanted.size() != given.size())
        return -1;
    int literals = 0;
    // Collected aside and handed over at the end, so a failed match leaves the caller's parameters
    // untouched.
    RouteParameters found;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // Decoded segment by segment, after the path was split: an encoded slash stays inside its
        // segment. A plus is kept as it is, unlike in a query.
        const QString segment = decode(given[i], false);
        if (wanted[i].startsWith(QLatin1Char(':'))) {
            found.insert(wanted[i].mid(1), segment);
        } else if (wanted[i] == segment) {
            ++literals;
        } else {
            return -1;
        }
    }
    *parameters = found;
    return literals;
}

// Rethrows the exception being handled to get at its type. Call it from inside a catch block: with
// no exception in flight the bare throw ends the program.
QString describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

RoutePage defaultUnknownRoute()
{
    RoutePage page;
    page.name = kUnknownName;
    page.page = [](const RouteContext &) {
        auto *label = new QLabel(kUnknownName);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    return page;
}

} // namespace

// One route on the stack. The page is a QPointer because the host or other code may delete the
// widget first; users of it check for null. The id makes scopeKey unique even when the same route
// is open twice.
struct Navigator::Entry {
    quint64 id = 0;
    QString name;
    QString location;
    RouteParameters parameters;
    QVariant arguments;
    QString scopeKey;
    QPointer<QWidget> page;
    Transition transition = Transition::Default;
    Completion<QVariant> result;
};

Navigator::Navigator(QObject *parent) : QObject(parent), m_unknown(defaultUnknownRoute())
{
    qRegisterMetaType<fw::Routing>();
}

Navigator::~Navigator()
{
    // Pending results stay unset: resuming their waiters into a dying navigator helps nobody.
    for (auto &entry : m_stack)
        delete entry->page.data();
    // Pages already taken off the stack whose delayed deletion has not run yet. Those deleted in
    // the meantime read as null, and deleting null does nothing.
    for (const QPointer<QWidget> &page : std::as_const(m_leaving))
        delete page.data();
}

// The navigator is a child of the application object and dies with it. The QPointer then turns
// null, so a call under a later application object makes a new one.
Navigator &Navigator::instance()
{
    static QPointer<Navigator> navigator;
    if (!navigator)
        navigator = new Navigator(QCoreApplication::instance());
    return *navigator;
}

// Pages built before there was a host are handed over in stack order, and the top one is shown
// without a transition.
void Navigator::setHost(QStackedWidget *host)
{
    m_host = host;
    if (!host)
        return;
    for (auto &entry : m_stack) {
        if (entry->page)
            host->addWidget(entry->page);
    }
    if (QWidget *page = currentPage())
        host->setCurrentWidget(page);
}

void Navigator::setRoutes(QList<RoutePage> routes)
{
    m_routes = std::move(routes);
}

// The name is forced to the one that resolve() puts in the context of an unknown location, and a
// missing builder is filled in from the default route.
void Navigator::setUnknownRoute(RoutePage page)
{
    page.name = kUnknownName;
    if (!page.page)
        page.page = defaultUnknownRoute().page;
    m_unknown = std::move(page);
}

void Navigator::setRoutingCallback(std::function<void(const Routing &)> callback)
{
    m_callback = std::move(callback);
}

// The navigation is started by the call itself, not by awaiting the task. The task completes with
// the value given to back(), or with an empty QVariant when the page is replaced or cannot be
// built.
QCoro::Task<QVariant> Navigator::toNamed(QString location, QVariant arguments)
{
    return Completion<QVariant>::wait(navigate(Placement::Push, std::move(location), std::move(arguments)));
}

// Opens a page that need not be in the route table: resolve() is skipped, so no guards run and
// there are no parameters. The name doubles as the location.
QCoro::Task<QVariant> Navigator::to(PageBuilder page, QList<RouteBinding> bindings, QVariant arguments, QString name,
                                    Transition transition)
{
    RoutePage unnamed;
    unnamed.name = name.isEmpty() ? QStringLiteral("/page") : name;
    unnamed.page = std::move(page);
    unnamed.bindings = std::move(bindings);
    unnamed.transition = transition;
    const QString location = unnamed.name;
    return Completion<QVariant>::wait(
        navigate(Placement::Push, location, std::move(arguments), {}, std::move(unnamed)));
}

QCoro::Task<QVariant> Navigator::offNamed(QString location, QVariant arguments)
{
    return Completion<QVariant>::wait(navigate(Placement::ReplaceTop, std::move(location), std::move(arguments)));
}

QCoro::Task<QVariant> Navigator::offAllNamed(QString location, QVariant arguments)
{
    return Completion<QVariant>::wait(navigate(Placement::ReplaceAll, std::move(location), std::move(arguments)));
}

// Entries are removed from the top down until `keep` accepts a location. With an empty `keep` the
// whole stack goes.
QCoro::Task<QVariant> Navigator::offNamedUntil(QString location, std::function<bool(const QString &)> keep,
                                               QVariant arguments)
{
    return Completion<QVariant>::wait(
        navigate(Placement::PushUntil, std::move(location), std::move(arguments), std::move(keep)));
}

// True means the pop was accepted, not that it has happened: inside another operation it waits in
// the queue. popRequested goes out first, even when the last route then stays.
bool Navigator::back(QVariant result)
{
    if (!m_stack.empty())
        Q_EMIT popRequested(m_stack.back()->scopeKey);
    if (!canBack()) {
        toolkitLog(QStringLiteral("BACK IGNORED: %1 IS THE LAST ROUTE").arg(currentRoute()));
        return false;
    }
    run([this, result] {
        // Checked again because the stack may have changed while this waited. Two back() calls
        // queued on a stack of two both pass the first check, and the second must find one route
        // left and do nothing.
        if (!canBack()) {
            toolkitLog(QStringLiteral("BACK IGNORED: %1 IS THE LAST ROUTE").arg(currentRoute()));
            return;
        }
        const QPixmap leaving = snapshot();
        std::unique_ptr<Entry> entry = std::move(m_stack.back());
        m_stack.pop_back();
        const QString previous = entry->location;
        const Transition transition = entry->transition;
        toolkitLog(QStringLiteral("CLOSE TO ROUTE %1").arg(previous));
        // The host switches to the page underneath before the old page is disposed of, so the old
        // one is still there for the transition. The result is given after that, when the stack
        // already names the new top.
        showTop(leaving, transition, true);
        dispose(std::move(entry), result);
        notify(RoutingAction::Pop, previous, true);
    });
    return true;
}

bool Navigator::canBack() const
{
    return m_stack.size() > 1;
}

QString Navigator::currentRoute() const
{
    return m_stack.empty() ? QString() : m_stack.back()->location;
}

QString Navigator::currentName() const
{
    return m_stack.empty() ? QString() : m_stack.back()->name;
}

QStringList Navigator::stackNames() const
{
    QStringList names;
    for (const auto &entry : m_stack)
        names << entry->name;
    return names;
}

QStringList Navigator::stackLocations() const
{
    QStringList locations;
    for (const auto &entry : m_stack)
        locations << entry->location;
    return locations;
}

RouteParameters Navigator::parameters() const
{
    return m_stack.empty() ? RouteParameters() : m_stack.back()->parameters;
}

QVariant Navigator::arguments() const
{
    return m_stack.empty() ? QVariant() : m_stack.back()->arguments;
}

QWidget *Navigator::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back()->page.data();
}

// While a page is being built this is the key of that page, not of the one on top, so what its
// bindings and builder register belongs to the new route.
QString Navigator::currentScopeKey() const
{
    if (!m_building.isEmpty())
        return m_building;
    return m_stack.empty() ? QString() : m_stack.back()->scopeKey;
}

// The returned Completion shares its result with the one stored in the entry. If another operation
// is running, this returns before the location is even resolved, which is why the operation holds
// copies of its inputs.
Completion<QVariant> Navigator::navigate(Placement placement, QString location, QVariant arguments,
                                         std::function<bool(const QString &)> keep, std::optional<RoutePage> unnamed)
{
    Completion<QVariant> result;
    run([this, placement, location, arguments, keep, unnamed, result]() mutable {
        Resolved resolved;
        if (unnamed) {
            resolved.page = *unnamed;
            resolved.context.name = unnamed->name;
            resolved.context.location = location;
        } else {
            resolved = resolve(location);
        }
        resolved.context.arguments = arguments;
        // The change is on the screen before the page is built: building and painting a page can
        // take longer than a frame, and the learner waits for the first sign that the click took.
        const QPixmap leaving = snapshot();
        // Held in a QPointer because the animation may be deleted while bindings and builder run;
        // showTop() then starts a transition from the picture instead.
        const QPointer<QAbstractAnimation> begun = PageTransition::begin(
            m_host, leaving, resolved.page.transition, m_host ? m_host->currentWidget() : nullptr);
        std::unique_ptr<Entry> entry = createEntry(resolved.page, resolved.context, result);
        // A failed build leaves the stack as it was. The transition already begun is called off,
        // and the waiter gets an empty value rather than waiting forever.
        if (!entry) {
            PageTransition::cancel(begun);
            result.complete(QVariant());
            return;
        }
        place(std::move(entry), placement, keep, leaving, begun);
    });
    return result;
}

// Runs operations one after another in the order they were asked for. A call from inside an
// operation, such as a page builder that navigates, just adds to the queue; the outermost call
// works it off, so no operation sees a half-changed stack.
void Navigator::run(std::function<void()> operation)
{
    m_queued.push_back(std::move(operation));
    if (m_busy)
        return;
    m_busy = true;
    while (!m_queued.empty()) {
        // Taken out of the queue before it runs, since the operation may add to the queue itself.
        std::function<void()> next = std::move(m_queued.front());
        m_queued.pop_front();
        next();
    }
    m_busy = false;
}

// Finds the route for a location and follows redirects, starting over with the new location after
// each one. Exceptions from guards end here, with the unknown route as the answer.
Navigator::Resolved Navigator::resolve(const QString &location)
{
    QString current = location;
    for (int redirects = 0;; ++redirects) {
        const RouteParameters query = queryOf(current);
        // The unknown route is the starting value and remains if nothing matches. The location
        // asked for is kept in its context, and its own guards run like those of other routes.
        Resolved resolved{m_unknown, {kUnknownName, current, query, {}}};
        // Split once: every route of the table is matched against the same segments.
        const QStringList segments = pathOf(current).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        int best = -1;
        for (const RoutePage &page : m_routes) {
            RouteParameters pathParameters;
            const int score = matchPattern(page.name, segments, &pathParameters);
            // More literal segments win: for "/user/new" the pattern "/user/new" scores 2 and
            // "/user/:id" scores 1. On a tie the route listed first stays. Starting at -1 lets a
            // match with no literals count.
            if (score > best) {
                best = score;
                resolved.page = page;
                resolved.context.name = page.name;
                resolved.context.parameters = query;
                // Added after the query, so that for "/user/:id" the location "/user/7?id=9" gives
                // id 7.
                resolved.context.parameters.insert(pathParameters);
            }
        }

        QList<std::shared_ptr<Middleware>> guards = resolved.page.middlewares;
        // Null guards have to go before the sort, which calls priority() through the pointers.
        guards.removeAll(nullptr);
        // Lower numbers are asked first; the stable sort keeps the listed order among equals.
        std::stable_sort(guards.begin(), guards.end(),
                         [](const auto &a, const auto &b) { return a->priority() < b->priority(); });
        std::optional<QString> next;
        for (const auto &guard : guards) {
            try {
                next = guard->redirect(current);
            } catch (...) {
                toolkitLog(QStringLiteral("ROUTE GUARD FAILED FOR %1: %2").arg(current, describeCurrentException()), true);
                return {m_unknown, {kUnknownName, current, queryOf(current), {}}};
            }
            if (next && *next != current)
                break;
            // A guard answering with the current location means "stay". The value must be cleared,
            // or after the last guard it would be taken for a redirect to the same place.
            next.reset();
        }
        if (!next)
            return resolved;
        // Ten redirects are followed; an eleventh opens the unknown route, with the location first
        // asked for rather than the last one reached.
        if (redirects == kMaxRedirects) {
            toolkitLog(QStringLiteral("TOO MANY REDIRECTS FROM %1, OPENING %2").arg(location, kUnknownName), true);
            return {m_unknown, {kUnknownName, location, queryOf(location), {}}};
        }
        toolkitLog(QStringLiteral("REDIRECT %1 TO %2").arg(current, *next));
        current = *next;
    }
}

// Runs the bindings, then the builder, so the page finds its services in place. Returns null when
// either throws.
std::unique_ptr<Navigator::Entry> Navigator::createEntry(const RoutePage &page, RouteContext context,
                                                         const Completion<QVariant> &result)
{
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->name = context.name;
    entry->location = context.location;
    entry->parameters = context.parameters;
    entry->arguments = context.arguments;
    entry->transition = page.transition;
    // For example "route#4:/user/:id": the route's pattern, not the location opened.
    entry->scopeKey = QStringLiteral("route#%1:%2").arg(entry->id).arg(entry->name);
    entry->result = result;

    const QString outer = std::exchange(m_building, entry->scopeKey);
    try {
        for (const RouteBinding &binding : page.bindings) {
            if (binding)
                binding(context);
        }
        QWidget *widget = page.page ? page.page(context) : nullptr;
        // A missing builder or a null page becomes an empty widget, so place() has a widget to put
        // in the host.
        entry->page = widget ? widget : new QWidget;
    } catch (...) {
        // Put back before the signal, so that a slot asking for the current scope does not get the
        // failed one.
        m_building = outer;
        toolkitLog(QStringLiteral("ROUTE %1 COULD NOT BE BUILT: %2").arg(entry->location, describeCurrentException()),
                   true);
        // Its bindings may have registered services already.
        Q_EMIT scopeDisposed(entry->scopeKey);
        return nullptr;
    }
    m_building = outer;
    return entry;
}

void Navigator::place(std::unique_ptr<Entry> entry, Placement placement,
    const std::function<bool(const QString &)> &keep, const QPixmap &leaving, QAbstractAnimation *begun)
{
    // Read before the stack changes. The transition and location are copied as well, because the
    // entry is moved into the stack further down.
    const QString previous = currentRoute();
    const Transition transition = entry->transition;
    const QString location = entry->location;
    if (m_host)
        m_host->addWidget(entry->page);

    // Removed entries are held here until the host has switched to the new page; disposing of them
    // earlier would take the visible page out from under the transition.
    std::vector<std::unique_ptr<Entry>> leavers;
    switch (placement) {
    case Placement::Push:
        break;
    case Placement::ReplaceTop:
        if (!m_stack.empty()) {
            toolkitLog(QStringLiteral("REPLACE ROUTE %1").arg(previous));
            leavers.push_back(std::move(m_stack.back()));
            m_stack.pop_back();
        }
        break;
    case Placement::ReplaceAll:
        while (!m_stack.empty()) {
            leavers.push_back(std::move(m_stack.back()));
            m_stack.pop_back();
        }
        break;
    case Placement::PushUntil:
        while (!m_stack.empty() && !(keep && keep(m_stack.back()->location))) {
            leavers.push_back(std::move(m_stack.back()));
            m_stack.pop_back();
        }
        break;
    }
    m_stack.push_back(std::move(entry));
    toolkitLog((placement == Placement::ReplaceTop ? QStringLiteral("NEW ROUTE %1") : QStringLiteral("GOING TO ROUTE %1"))
                   .arg(location));
    showTop(leaving, transition, false, begun);
    // The new entry's bindings ran before the old ones leave: services both share are found, not rebuilt.
    for (auto &leaver : leavers) {
        toolkitLog(QStringLiteral("REMOVING ROUTE %1").arg(leaver->location));
        dispose(std::move(leaver), QVariant());
    }
    // PushUntil is reported as ReplaceAll too, even if `keep` stopped it at once and nothing was
    // removed.
    const RoutingAction action = placement == Placement::Push        ? RoutingAction::Push
                                 : placement == Placement::ReplaceTop ? RoutingAction::Replace
                                                                      : RoutingAction::ReplaceAll;
    notify(action, previous, false);
}

// The entry ends with this function, so the delayed deletion works on copies of the page pointer
// and the scope key.
void Navigator::dispose(std::unique_ptr<Entry> entry, QVariant result)
{
    entry->result.complete(std::move(result));
    const QString key = entry->scopeKey;
    QPointer<QWidget> page = entry->page;
    if (page) {
        if (m_host)
            m_host->removeWidget(page);
        page->hide();
        // Remembered so that the destructor can delete the page if the navigator goes first.
        m_leaving.append(page);
    }
    // Deleted on the next turn, not now: the page may be inside one of its own event handlers (a
    // back button). Its scope goes only once the page is gone, so no view outlives its services.
    microtask(this, [this, page, key] {
        delete page.data();
        m_leaving.removeAll(nullptr);
        Q_EMIT scopeDisposed(key);
    });
}

// Called once the stack is final: the current route and arguments are those of the new top, which
// after a pop is the page returned to. A throwing callback is logged and the signal still goes
// out.
void Navigator::notify(RoutingAction action, const QString &previous, bool isBack)
{
    m_previous = previous;
    Routing routing;
    routing.current = currentRoute();
    routing.previous = previous;
    routing.arguments = arguments();
    routing.action = action;
    routing.isBack = isBack;
    if (m_callback) {
        try {
            m_callback(routing);
        } catch (...) {
            toolkitLog(QStringLiteral("ROUTING CALLBACK FAILED: %1").arg(describeCurrentException()), true);
        }
    }
    Q_EMIT routeChanged(routing);
}

// A null picture means there is nothing to animate from, and showTop() then switches without
// playing a transition.
QPixmap Navigator::snapshot() const
{
    if (!m_animationsEnabled || !m_host || !m_host->isVisible() || !m_host->currentWidget())
        return {};
    // A page that has been on the screen is copied from there: painting it again for its picture
    // (the whole home, say) held the transition's first frame.
    QWidget *page = m_host->currentWidget();
    if (page->property(shownOnScreen).toBool()) {
        QPixmap shown = fw::shownPicture(page);
        if (!shown.isNull())
            return shown;
    }
    return fw::grabPicture(page);
}

void Navigator::showTop(const QPixmap &leaving, Transition transition, bool isBack, QAbstractAnimation *begun)
{
    QWidget *page = currentPage();
    if (!m_host || !page)
        return;
    // Still in the host here: leavers are disposed of after this.
    QWidget *previous = m_host->currentWidget();
    m_host->setCurrentWidget(page);
    // The property being unset marks a page shown for the first time. It is set to false at once,
    // so coming back to the page, even before its first paint, does not ask for a second
    // notification.
    if (!page->property(shownOnScreen).isValid()) {
        page->setProperty(shownOnScreen, false);
        QPointer<QWidget> painted(page);
        fw::afterFirstPaint(page, [painted] {
            if (painted)
                painted->setProperty(shownOnScreen, true);
        });
    }
    // A transition begun before the page was built is joined to the new page. Otherwise, as on the
    // way back, one is played from the picture if there is one.
    if (begun)
        PageTransition::join(begun, m_host);
    else if (!leaving.isNull())
        PageTransition::play(m_host, leaving, transition, isBack, previous == page ? nullptr : previous);
}

} // namespace fw
