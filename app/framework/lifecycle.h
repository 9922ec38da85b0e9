#pragma once

#include <QObject>

namespace fw {

/// Hooks the container calls on the services and controllers it holds: `onInit` right after the
/// instance is registered (or built, for a lazy one), `onReady` on the next event-loop turn, and
/// `onClose` just before the instance is deleted.
class Lifecycle {
public:
    virtual ~Lifecycle() = default;

    virtual void onInit() {}
    virtual void onReady() {}
    virtual void onClose() {}
};

/// The toolkit's controller: a QObject that keeps track of where it is in its lifecycle. Subclasses
/// that override a hook call the base version so the flags stay right.
class Controller : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit Controller(QObject *parent = nullptr) : QObject(parent) {}

    void onInit() override { m_initialized = true; }
    void onClose() override { m_closed = true; }

    bool initialized() const { return m_initialized; }
    bool closed() const { return m_closed; }

private:
    bool m_initialized = false;
    bool m_closed = false;
};

} // namespace fw
