#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include "framework/platform/keyring_module.h"
#include "utils/shared_completion.h"

#include <optional>

/// Where the session token rests between starts: the desktop keyring (Secret Service) when one
/// answers within `keychainTimeoutMs`, else the owner-only (0600) file "session-token" in the
/// support folder. Never the preferences table, never a log line. The keyring is reached through
/// the formats module; without that module no keyring answers and the file is used.
///
/// `load` (awaited at start-up, before AuthService is registered) picks the backend once per
/// process, reads the token and moves a plain "sessionToken" preference of an earlier version
/// into the protected store. After that `token` is synchronous. `setToken` changes the memory
/// value at once and writes in call order; only the newest pending value is written.
///
/// `ZORVIK_TOKEN_STORE=file` forces the file (tests, machines without a keyring). UI thread only.
class SecureTokenStore : public QObject {
    Q_OBJECT
public:
    enum class Backend { undecided, keychain, file };

    static constexpr qint64 keychainTimeoutMs = 2000;

    static SecureTokenStore &instance();
    /// Drops the process-wide instance; the next `instance()` starts unloaded (tests, restarts).
    static void resetInstance();

    /// Picks the backend, reads the stored token and migrates the plain preference. Never throws;
    /// a second call does nothing.
    QCoro::Task<> load();
    bool isLoaded() const { return m_loaded; }
    Backend backend() const { return m_backend; }

    /// The token, empty when none. Before `load` it reads the file store directly.
    QString token() const;
    /// Empty removes the stored token. The new value is visible at once, even while (or if) the
    /// write fails.
    void setToken(QString token);
    /// Removes the stored token while this run keeps the one it holds: the next start finds none.
    void eraseStored();
    /// Completes when every pending write is done, with whether the last one succeeded.
    QCoro::Task<bool> flush();

    /// The file of the file store.
    static QString filePath();

private:
    SecureTokenStore();

    QCoro::Task<fw::KeyringAnswer> runJob(fw::KeyringModule::Operation operation, QString data = {});
    QCoro::Task<std::optional<QString>> readKeychain();
    QCoro::Task<bool> writeKeychain(QString token);
    QCoro::Task<> pump();
    QCoro::Task<bool> writeBackend(QString token);
    QCoro::Task<> adoptLeftoverFile();
    QCoro::Task<> migratePlainPreference();

    static QString readFile();
    static bool writeFile(const QString &token);

    Backend m_backend = Backend::undecided;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_changedWhileLoading = false;
    QString m_token;
    std::optional<QString> m_pending;
    bool m_writing = false;
    bool m_lastWriteOk = true;
    SharedCompletion<bool> m_loadDone; // settles when the first load ends
    SharedCompletion<bool> m_idle; // settles when the write queue drains
};
