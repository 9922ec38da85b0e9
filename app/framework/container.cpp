/*
 * Keeps services in a list in registration order, each tied to the route scope current when it was
 * registered, or to none. Registering appends an entry, and a lazy one is built at its first
 * lookup; both paths run onInit at once and queue onReady. Removal and release put the instance
 * out of reach of lookups before onClose and deletion. Builders and lifecycle hooks may call back
 * into the container, so building and initialising find their entry again by sequence number.
 */
#include "framework/container.h"

#include "framework/async.h"
#include "framework/log_sink.h"

#include <QPointer>

#include <cxxabi.h>

#include <algorithm>

#include <cstdlib>

namespace fw {

namespace detail {
QString demangledName(const char *mangled)
{
    int status = 0;
    char *name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The demangler allocates its result with malloc, hence the free below. When it fails, the raw
    // name is used.
    if (status != 0 || !name)
        return QString::fromLatin1(mangled);
    QString result = QString::fromLatin1(name);
    std::free(name);
    return result;
}
} // namespace detail

namespace {

// One built instance. `guard` notices a QObject deleted behind the container's back (by a parent,
// say); `alive` expires with the instance so a queued onReady never reaches a deleted object.
struct Instance {
    detail::Held held;
    QPointer<QObject> guard;
    std::shared_ptr<char> alive;
};

Instance makeInstance(const detail::Held &held)
{
    return Instance{held, QPointer<QObject>(held.qobject), std::make_shared<char>()};
}

QString notFoundText(const detail::Key &key)
{
    QString text = QStringLiteral("Service not found: ") + key.typeName;
    if (!key.tag.isEmpty())
        text += QStringLiteral(" (tag %1)").arg(key.tag);
    return text;
}

QString currentError()
{
    return describeException(std::current_exception());
}

} // namespace

// One registration. A lazy one starts with a builder and an empty instance, and an eager one has
// an instance and no builder.
struct Container::Entry {
    explicit Entry(detail::Key k) : key(std::move(k)) {}

    detail::Key key;
    Instance instance;
    Builder builder; // lazy registrations only
    bool fenix = false;
    bool permanent = false;
    bool building = false;
    QString scope;
    // Routes that found this registration while they were being built (besides its owner): when
    // the owner goes first, the newest of them takes it over, so a route replaced by a route that
    // shares its service (itself, say) does not leave the new page with a deleted one.
    QStringList holders;
    // Rises with each registration and is not reused, so it identifies an entry even after its
    // pointer may have died, and it orders live and retired entries in reset.
    quint64 seq = 0;

    bool built() const { return instance.held.object != nullptr; }

    QString describe() const
    {
        // The meta-object may be read only while the QObject lives, so otherwise the registered
        // type name stands in.
        const bool live = instance.held.qobject && instance.guard;
        const QString name = live ? QString::fromLatin1(instance.held.qobject->metaObject()->className()) : key.typeName;
        QString text = QStringLiteral("\"%1\"").arg(name);
        if (!key.tag.isEmpty())
            text += QStringLiteral(" with tag \"%1\"").arg(key.tag);
        return text;
    }
};

namespace {
// Runs onClose and deletes; never throws, so one failing service cannot stop a release.
void closeAndDelete(Instance instance, const QString &description)
{
    if (!instance.held.object)
        return;
    // The object's memory is gone, so neither onClose nor destroy may touch it.
    if (instance.held.qobject && !instance.guard) {
        toolkitLog(QStringLiteral("Instance %1 was already deleted elsewhere").arg(description));
        return;
    }
    if (instance.held.lifecycle) {
        try {
            instance.held.lifecycle->onClose();
        } catch (...) {
            toolkitLog(QStringLiteral("onClose of %1 failed: %2").arg(description, currentError()), true);
        }
    }
    // Expires the token first, so an onReady still queued for this instance does nothing.
    instance.alive.reset();
    instance.held.destroy(instance.held.object);
    toolkitLog(QStringLiteral("Instance %1 deleted from memory").arg(description));
}
} // namespace

Container::Container() : m_context(std::make_unique<QObject>()) {}

Container::~Container()
{
    reset();
}

Container &Container::instance()
{
    // Never destroyed: service destructors must not run after QApplication is gone.
    static Container *container = new Container;
    return *container;
}

void *Container::putHeld(const detail::Key &key, detail::Held held, bool permanent)
{
    // Checked before the old registration is touched, so a null instance leaves that one in place.
    if (!held.object)
        throw std::invalid_argument(QStringLiteral("Cannot register a null instance of %1").arg(key.typeName).toStdString());
    // A loop, because onClose of the old instance runs here and may register the same key again.
    while (Entry *old = entryFor(key)) {
        toolkitLog(QStringLiteral("Instance %1 is replaced").arg(old->describe()));
        // An instance of route A is retired when B or a permanent registration replaces it, and
        // closed now when A itself does. A permanent old one has an empty scope, so it is closed
        // now.
        retireOrDelete(detach(old), permanent ? QString() : currentScope());
    }
    auto entry = std::make_unique<Entry>(key);
    entry->instance = makeInstance(held);
    entry->permanent = permanent;
    entry->scope = permanent ? QString() : currentScope();
    entry->seq = m_nextSeq++;
    const quint64 seq = entry->seq;
    toolkitLog(QStringLiteral("Instance %1 has been created").arg(entry->describe()));
    m_entries.push_back(std::move(entry));
    // The entry is already listed, so onInit can look its own service up. If onInit throws, the
    // entry is removed and the caller of put gets the exception.
    initialize(seq);
    return held.object;
}

void Container::putBuilder(const detail::Key &key, Builder builder, bool fenix)
{
    while (Entry *old = entryFor(key))
        retireOrDelete(detach(old), currentScope());
    auto entry = std::make_unique<Entry>(key);
    entry->builder = std::move(builder);
    entry->fenix = fenix;
    entry->scope = currentScope();
    entry->seq = m_nextSeq++;
    m_entries.push_back(std::move(entry));
}

// Records the looking-up route as a sharer. Entries without a scope outlive routes and need no
// heir, and the owner is not its own holder.
void Container::noteHolder(Entry &entry) const
{
    if (entry.scope.isEmpty() || entry.permanent)
        return;
    const QString scope = currentScope();
    if (!scope.isEmpty() && scope != entry.scope && !entry.holders.contains(scope))
        entry.holders.append(scope);
}

void *Container::findHeld(const detail::Key &key, bool required)
{
    Entry *entry = entryFor(key);
    if (entry)
        noteHolder(*entry);
    if (entry && entry->built() && entry->instance.held.qobject && !entry->instance.guard) {
        toolkitLog(QStringLiteral("Instance %1 was deleted outside the container").arg(entry->describe()), true);
        // A lazy registration is emptied and built again below, while one without a builder is
        // dropped and counts as not found.
        entry->instance = {};
        if (!entry->builder) {
            detach(entry);
            entry = nullptr;
        }
    }
    if (!entry) {
        if (required)
            throw ServiceNotFound(notFoundText(key).toStdString());
        return nullptr;
    }
    if (entry->built())
        return entry->instance.held.object;
    if (required)
        return build(*entry);
    try {
        return build(*entry);
    } catch (...) {
        toolkitLog(QStringLiteral("Building %1 failed: %2").arg(entry->describe(), currentError()), true);
        return nullptr;
    }
}

void *Container::build(Entry &entry)
{
    // Copied because the builder may remove or replace this registration, which frees the entry.
    const quint64 seq = entry.seq;
    const detail::Key key = entry.key;
    // A builder that looks up its own key arrives here again and would recurse without end. The
    // exception passes out through that builder, and the outer call clears the flag.
    if (entry.building)
        throw std::logic_error(QStringLiteral("Circular lookup of %1 while it is being built").arg(entry.describe()).toStdString());
    entry.building = true;
    detail::Held held;
    try {
        held = entry.builder();
    } catch (...) {
        if (Entry *again = entryBySeq(seq))
            again->building = false;
        throw;
    }
    Entry *again = entryBySeq(seq);
    if (again)
        again->building = false;
    if (!held.object)
        throw std::runtime_error(QStringLiteral("The builder of %1 returned no instance").arg(key.typeName).toStdString());
    // The lookup goes by sequence number, so a new registration under the same key does not count
    // as this one. The fresh object is destroyed without onClose, as its onInit has not run.
    if (!again) {
        // The registration went away while it was being built.
        held.destroy(held.object);
        throw ServiceNotFound(notFoundText(key).toStdString());
    }
    // Stored before onInit runs, so a lookup from there returns this object instead of starting
    // another build.
    again->instance = makeInstance(held);
    toolkitLog(QStringLiteral("Instance %1 has been created").arg(again->describe()));
    initialize(seq);
    return held.object;
}

void Container::initialize(quint64 seq)
{
    Entry *entry = entryBySeq(seq);
    if (!entry || !entry->instance.held.lifecycle)
        return;
    Lifecycle *lifecycle = entry->instance.held.lifecycle;
    // Taken before onInit, which may remove the very service it initialises. These copies stay
    // usable after the entry is gone.
    const std::weak_ptr<char> alive = entry->instance.alive;
    const QString description = entry->describe();
    try {
        lifecycle->onInit();
    } catch (...) {
        // A service whose initialisation failed is not left registered half made; a lazy one keeps
        // its builder for the next lookup.
        if (Entry *failed = entryBySeq(seq)) {
            // Emptying the entry returns a lazy registration to its unbuilt state. The instance is
            // destroyed without onClose, and if onInit already removed it, no entry is found and
            // nothing is deleted twice.
            Instance instance = std::exchange(failed->instance, {});
            if (!failed->builder)
                detach(failed);
            if (instance.held.object && (!instance.held.qobject || instance.guard))
                instance.held.destroy(instance.held.object);
        }
        toolkitLog(QStringLiteral("onInit of %1 failed: %2").arg(description, currentError()), true);
        throw;
    }
    toolkitLog(QStringLiteral("Instance %1 has been initialized").arg(description));
    // A service removed in the same turn it was registered gets no onReady, because its token has
    // expired by then.
    microtask(m_context.get(), [alive, lifecycle, description] {
        if (alive.expired())
            return;
        try {
            lifecycle->onReady();
        } catch (...) {
            toolkitLog(QStringLiteral("onReady of %1 failed: %2").arg(description, currentError()), true);
        }
    });
}

bool Container::hasKey(const detail::Key &key) const
{
    Entry *entry = entryFor(key);
    if (!entry)
        return false;
    // Asking whether a service exists also makes the current route a sharer of it, just as a
    // lookup does.
    noteHolder(*entry);
    // An instance deleted elsewhere counts as registered just when a builder can make a new one.
    if (entry->built() && entry->instance.held.qobject && !entry->instance.guard)
        return bool(entry->builder);
    return true;
}

bool Container::removeKey(const detail::Key &key, bool force)
{
    Entry *entry = entryFor(key);
    if (!entry)
        return false;
    if (entry->permanent && !force) {
        toolkitLog(QStringLiteral("Instance %1 is permanent and stays; remove it with force").arg(entry->describe()));
        return false;
    }
    // Only the instance goes, and the entry keeps its place, scope and builder. With nothing built
    // there is nothing to delete, so the result is false.
    if (entry->builder && entry->fenix && !force) {
        if (!entry->built())
            return false;
        const QString description = entry->describe();
        closeAndDelete(std::exchange(entry->instance, {}), description);
        return true;
    }
    auto detached = detach(entry);
    closeAndDelete(std::exchange(detached->instance, {}), detached->describe());
    return true;
}

void Container::setScopeProvider(std::function<QString()> provider)
{
    m_scopeProvider = std::move(provider);
}

void Container::releaseScope(const QString &scopeKey)
{
    if (scopeKey.isEmpty())
        return;
    // Passes shared entries on before anything is deleted. With owner A and holders B, C,
    // releasing A makes C the owner and leaves B as holder; releasing C then gives it to B, and
    // releasing B deletes it.
    for (const std::unique_ptr<Entry> &e : m_entries) {
        e->holders.removeAll(scopeKey);
        if (e->scope == scopeKey && !e->holders.isEmpty())
            e->scope = e->holders.takeLast();
    }
    // Each round searches again from the end, because onClose may add or remove entries and
    // invalidate iterators. Newest first lets a service close while the older ones of its scope
    // still exist.
    for (;;) {
        auto newest = std::find_if(m_entries.rbegin(), m_entries.rend(),
                                   [&](const std::unique_ptr<Entry> &e) { return e->scope == scopeKey; });
        if (newest == m_entries.rend())
            break;
        auto detached = detach(newest->get());
        closeAndDelete(std::exchange(detached->instance, {}), detached->describe());
    }
    for (;;) {
        auto newest = std::find_if(m_retired.rbegin(), m_retired.rend(),
                                   [&](const std::unique_ptr<Entry> &e) { return e->scope == scopeKey; });
        if (newest == m_retired.rend())
            break;
        std::unique_ptr<Entry> retired = std::move(*newest);
        // The base of a reverse iterator lies one element further on, so stepping once more gives
        // the forward iterator to the element itself.
        m_retired.erase(std::next(newest).base());
        closeAndDelete(std::exchange(retired->instance, {}), retired->describe());
    }
}

void Container::retireOrDelete(std::unique_ptr<Entry> old, const QString &newScope)
{
    // The route that registered it is still open (a route replacing itself registers its services
    // before the page it replaces closes): that page keeps its instance until it goes.
    if (old->built() && !old->scope.isEmpty() && old->scope != newScope) {
        m_retired.push_back(std::move(old));
        return;
    }
    closeAndDelete(std::exchange(old->instance, {}), old->describe());
}

void Container::beginProcessScope()
{
    // A counter rather than a flag, so pairs can nest and only the outermost end brings route
    // scopes back.
    ++m_processDepth;
}

void Container::endProcessScope()
{
    if (m_processDepth > 0)
        --m_processDepth;
    else
        toolkitLog(QStringLiteral("endProcessScope without beginProcessScope"), true);
}

Container::ScopedNoRoute::ScopedNoRoute(Container &container) : m_container(container)
{
    m_container.beginProcessScope();
}

Container::ScopedNoRoute::~ScopedNoRoute()
{
    m_container.endProcessScope();
}

void Container::reset()
{
    // Kept instances go in registration order with the rest: newest first.
    for (std::unique_ptr<Entry> &retired : m_retired) {
        // Both lists merge by sequence number: live 1, 4, 6 with retired 3 becomes 1, 3, 4, 6, and
        // closing runs 6, 4, 3, 1.
        auto at = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const std::unique_ptr<Entry> &e) { return e->seq > retired->seq; });
        m_entries.insert(at, std::move(retired));
    }
    m_retired.clear();
    // Each entry leaves the list before it is closed, and the loop runs until the list is empty,
    // so a service registered by an onClose is closed too.
    while (!m_entries.empty()) {
        std::unique_ptr<Entry> last = std::move(m_entries.back());
        m_entries.pop_back();
        closeAndDelete(std::exchange(last->instance, {}), last->describe());
    }
}

Container::Entry *Container::entryFor(const detail::Key &key) const
{
    for (const auto &entry : m_entries) {
        if (entry->key == key)
            return entry.get();
    }
    return nullptr;
}

Container::Entry *Container::entryBySeq(quint64 seq) const
{
    for (const auto &entry : m_entries) {
        if (entry->seq == seq)
            return entry.get();
    }
    return nullptr;
}

// Hands ownership to the caller without closing anything, so onClose later runs with the entry
// already unfindable. Gives null when the entry is not listed.
std::unique_ptr<Container::Entry> Container::detach(const Entry *entry)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [entry](const std::unique_ptr<Entry> &e) { return e.get() == entry; });
    if (it == m_entries.end())
        return {};
    std::unique_ptr<Entry> detached = std::move(*it);
    m_entries.erase(it);
    return detached;
}

QString Container::currentScope() const
{
    // An empty scope means no route owns the registration. A provider that throws counts as no
    // route too.
    if (m_processDepth > 0 || !m_scopeProvider)
        return {};
    try {
        return m_scopeProvider();
    } catch (...) {
        return {};
    }
}

} // namespace fw
