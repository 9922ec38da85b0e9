#pragma once

#include "framework/lifecycle.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace fw {

/// Thrown by `Container::find` when nothing is registered under the type and tag. Its text is
/// "Service not found: <type>", plus " (tag <tag>)" for a tagged lookup; the guarded start
/// recognises errors by that text.
class ServiceNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

QString demangledName(const char *mangled);

/// The name a type is known by in messages: the meta-object name of a QObject type, else the
/// demangled C++ name.
template <typename T>
const QString &typeName()
{
    static const QString name = [] {
        if constexpr (std::is_base_of_v<QObject, T>)
            return QString::fromLatin1(T::staticMetaObject.className());
        else
            return demangledName(typeid(T).name());
    }();
    return name;
}

/// An owned instance with its type erased; `object` is the pointer as registered (a T*).
struct Held {
    void *object = nullptr;
    void (*destroy)(void *) = nullptr;
    Lifecycle *lifecycle = nullptr;
    QObject *qobject = nullptr;
};

template <typename T>
Held hold(std::unique_ptr<T> instance)
{
    Held held;
    T *raw = instance.release();
    if (!raw)
        return held;
    held.object = raw;
    held.destroy = [](void *p) { delete static_cast<T *>(p); };
    if constexpr (std::is_base_of_v<Lifecycle, T>)
        held.lifecycle = raw;
    else if constexpr (std::is_polymorphic_v<T>)
        held.lifecycle = dynamic_cast<Lifecycle *>(raw);
    if constexpr (std::is_base_of_v<QObject, T>)
        held.qobject = raw;
    else if constexpr (std::is_polymorphic_v<T>)
        held.qobject = dynamic_cast<QObject *>(raw);
    return held;
}

struct Key {
    std::type_index type;
    QString typeName;
    QString tag;
    bool operator==(const Key &other) const { return type == other.type && tag == other.tag; }
};

template <typename T>
Key keyOf(const QString &tag)
{
    return Key{std::type_index(typeid(T)), typeName<T>(), tag};
}

} // namespace detail

/// The dependency container: services and controllers keyed by type and an optional tag.
///
/// The container owns what it holds. Instances that implement `fw::Lifecycle` get `onInit` as soon
/// as they are registered (or built, for a lazy registration), `onReady` on the next event-loop
/// turn, and `onClose` just before they are deleted.
///
/// Registrations made while a route is current (the scope provider returns its key) belong to that
/// route and go when `releaseScope` is called for it; registrations made with no route current, or
/// inside a `ScopedNoRoute`, or marked permanent, live until removed or `reset`. A route that looks
/// up another route's registration while it is built shares it: released first, the owner hands
/// it to that route instead of deleting it. A registration replaced from another route while its own
/// route is open is no longer found, but its instance lives until that route is released.
///
/// Single-threaded: use it from the UI thread only.
class Container {
public:
    Container();
    ~Container();
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    /// The process-wide container. It is never destroyed on its own: shutdown calls `reset`.
    static Container &instance();

    /// Registers `instance` now, replacing any registration of the same key (closed and deleted now,
    /// or when its own route goes if another route replaces it).
    /// A permanent registration belongs to no route and is only removed with force.
    template <typename T>
    T &put(std::unique_ptr<T> instance, const QString &tag = {}, bool permanent = false)
    {
        return *static_cast<T *>(putHeld(detail::keyOf<T>(tag), detail::hold<T>(std::move(instance)), permanent));
    }

    /// Returns the registered instance if there is one (building a lazy one); otherwise builds one
    /// with `builder` and registers it as `put` does.
    template <typename T>
    T &putOrFind(std::function<std::unique_ptr<T>()> builder, const QString &tag = {})
    {
        if (isRegistered<T>(tag))
            return find<T>(tag);
        return put<T>(builder(), tag);
    }

    /// Registers a builder; the instance is built at the first lookup. A renewable (`fenix`)
    /// registration keeps its builder when its instance is removed, so a later lookup builds again.
    template <typename T>
    void lazyPut(std::function<std::unique_ptr<T>()> builder, const QString &tag = {}, bool fenix = true)
    {
        putBuilder(detail::keyOf<T>(tag), [b = std::move(builder)] { return detail::hold<T>(b()); }, fenix);
    }

    /// The registered instance, built first if lazy. Throws ServiceNotFound when there is none; an
    /// error of a lazy builder or of `onInit` propagates.
    template <typename T>
    T &find(const QString &tag = {})
    {
        return *static_cast<T *>(findHeld(detail::keyOf<T>(tag), true));
    }

    /// As `find`, but null when nothing is registered or a lazy instance could not be built.
    template <typename T>
    T *tryFind(const QString &tag = {})
    {
        return static_cast<T *>(findHeld(detail::keyOf<T>(tag), false));
    }

    /// Whether a registration exists; a lazy one counts before it is built.
    template <typename T>
    bool isRegistered(const QString &tag = {}) const
    {
        return hasKey(detail::keyOf<T>(tag));
    }

    /// Closes and deletes the instance. A renewable lazy registration keeps its builder unless
    /// `force`; a permanent one stays unless `force`. Returns whether anything was deleted or dropped.
    template <typename T>
    bool remove(const QString &tag = {}, bool force = false)
    {
        return removeKey(detail::keyOf<T>(tag), force);
    }

    /// Supplies the key of the current route scope, empty when no route is current.
    void setScopeProvider(std::function<QString()> provider);
    /// Closes and deletes every registration of the scope, newest first, lazy builders included.
    void releaseScope(const QString &scopeKey);

    /// Within a begin/end pair, new registrations live for the process whatever route is current.
    void beginProcessScope();
    void endProcessScope();

    /// Start-up code that registers process-wide services while a route may be current.
    class ScopedNoRoute {
    public:
        explicit ScopedNoRoute(Container &container = Container::instance());
        ~ScopedNoRoute();
        ScopedNoRoute(const ScopedNoRoute &) = delete;
        ScopedNoRoute &operator=(const ScopedNoRoute &) = delete;

    private:
        Container &m_container;
    };

    /// Closes and deletes everything, newest first, permanent registrations included.
    void reset();

private:
    struct Entry;
    using Builder = std::function<detail::Held()>;

    void *putHeld(const detail::Key &key, detail::Held held, bool permanent);
    void putBuilder(const detail::Key &key, Builder builder, bool fenix);
    void *findHeld(const detail::Key &key, bool required);
    bool hasKey(const detail::Key &key) const;
    bool removeKey(const detail::Key &key, bool force);

    Entry *entryFor(const detail::Key &key) const;
    void noteHolder(Entry &entry) const;
    void retireOrDelete(std::unique_ptr<Entry> old, const QString &newScope);
    Entry *entryBySeq(quint64 seq) const;
    std::unique_ptr<Entry> detach(const Entry *entry);
    QString currentScope() const;
    void *build(Entry &entry);
    void initialize(quint64 seq);

    std::vector<std::unique_ptr<Entry>> m_entries; // in registration order
    // Instances replaced by another route while their own route is still open; they go with it.
    std::vector<std::unique_ptr<Entry>> m_retired;
    std::function<QString()> m_scopeProvider;
    int m_processDepth = 0;
    quint64 m_nextSeq = 1;
    std::unique_ptr<QObject> m_context; // binds the onReady microtasks to the container's life
};

} // namespace fw
