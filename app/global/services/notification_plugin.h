#pragma once

#include <QString>

#include <QCoroTask>

/// The local-notification plug-in as one service uses it: initialised on first need, its
/// permission asked again while it stands denied. Lines are logged under the owner's tag, so each
/// service's log reads as before.
class NotificationPlugin {
public:
    explicit NotificationPlugin(QString logTag) : m_logTag(std::move(logTag)) { }

    /// Initialises the plug-in unless that already succeeded; true when usable.
    bool ensureInitialized();
    /// Whether initialisation was ever tried: until then there is nothing to cancel.
    bool hasHandle() const { return m_hasHandle; }

    /// True when notifications may be shown; a denied permission is requested once more. A failure
    /// is logged and counts as refused. With `logAnswer` the answer to that request is logged too.
    static QCoro::Task<bool> requestPermission(QString logTag, bool logAnswer);

private:
    QString m_logTag;
    bool m_hasHandle = false;
    bool m_initialized = false;
};
