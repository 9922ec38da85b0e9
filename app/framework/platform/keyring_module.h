#pragma once

#include <QString>

#include <functional>

class QObject;

namespace fw {

/// What the desktop keyring answered.
struct KeyringAnswer {
    enum class Status { ok, notFound, failed };
    Status status = Status::failed;
    QString errorText;
    QString data;
};

/// What the keyring module (keyring.so beside app.so) gives the app: the desktop keyring through
/// QtKeychain (Secret Service). It is a module apart from the archive formats because the session
/// token is read at every start: that start then maps QtKeychain only. Loaded on first use;
/// without it the keyring never answers, and one log line says why.
///
/// ZORVIK_KEYRING_MODULE names another module file.
class KeyringModule {
public:
    /// Raised whenever this interface changes: a module of another version is refused.
    static constexpr int version = 1;

    enum class Operation { read, write, remove };
    using Done = std::function<void(const KeyringAnswer &)>;

    virtual ~KeyringModule() = default;

    /// Starts one request for `key` of `service` (`data` is written by `write`). `done` runs once
    /// on `context`'s thread, never after `context` is gone; a late answer may never come.
    virtual void ask(Operation operation, const QString &service, const QString &key, const QString &data,
        QObject *context, Done done)
        = 0;

    /// The module, loaded on the first call; null when it cannot be loaded (logged once).
    /// Thread-safe.
    static KeyringModule *instance();
    /// The module when already loaded; never loads it.
    static KeyringModule *loaded();
    /// Where the module is looked for.
    static QString modulePath();
    /// Forgets the last attempt, so that the next instance() looks again (tests). A module once
    /// loaded stays mapped.
    static void resetForTests();
};

} // namespace fw

/// The module's one exported entry: its interface for `version`, or null for another version.
#define ZORVIK_KEYRING_ENTRY "zorvik_keyring_module"
using ZorvikKeyringEntry = fw::KeyringModule *(*)(int version);
