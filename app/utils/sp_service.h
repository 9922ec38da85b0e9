#pragma once

#include <QHash>
#include <QObject>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "utils/shared_completion.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

class QSqlQuery;

/// Thrown by the strict getters when the key holds a value of another kind.
class SpKindMismatch : public std::runtime_error {
public:
    SpKindMismatch(const QString &key, const QString &expected, const QString &actual);
};

/// The key-value preferences store: text, integer, double, bool or list of texts per key.
///
/// Reads come from a memory copy loaded by `init`. A write updates that copy at once and is persisted
/// to one SQLite file (WAL) in call order. The writes made in one turn of the event loop (a save of
/// several keys) go to the file as one transaction, and each write's task completes, after that
/// COMMIT, with whether it succeeded: a failed burst completes every write in it with false.
/// A corrupt or foreign file is moved aside as "<file>.bad-<yyyyMMdd-HHmmss>" (with its -wal and
/// -shm) and a fresh store starts; a file that cannot be opened leaves the store memory-only, every
/// write then completing with false. UI thread only.
class SpService : public QObject {
    Q_OBJECT
public:
    /// `filePath` empty: "prefs.sqlite" in the application support folder.
    explicit SpService(QString filePath = {}, QObject *parent = nullptr);
    ~SpService() override;

    /// Opens the store and loads every value. Throws std::logic_error when already initialised.
    QCoro::Task<SpService *> init();
    /// Closes the file and forgets the memory copy; `init` may open it again.
    void close();

    bool isInitialized() const { return m_open; }

    /// The process's store from the container once it is open; null before start-up opened it.
    static SpService *ready();
    /// False while the store runs from memory only (the file could not be opened).
    bool isPersistent() const { return m_open && m_persistent; }
    QString filePath() const { return m_filePath; }

    // Reads. Before `init` they throw std::logic_error (getBool gives its default); the strict ones
    // throw SpKindMismatch when the key holds another kind.
    QString getString(const QString &key, const QString &defaultValue = {}) const;
    qint64 getInt(const QString &key, qint64 defaultValue = 0) const;
    double getDouble(const QString &key, double defaultValue) const;
    /// Lenient: a stored bool, or a stored text "true"/"false" in any letter case; anything else
    /// gives the default. Never throws.
    bool getBool(const QString &key, bool defaultValue = false) const;
    QStringList getList(const QString &key) const;
    bool containsKey(const QString &key) const;
    /// Every stored key, in no particular order.
    QStringList getKeys() const;

    // Writes. Each completes with whether it reached the file; the memory copy holds it regardless.
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setInt(QString key, qint64 value);
    QCoro::Task<bool> setDouble(QString key, double value);
    QCoro::Task<bool> setBool(QString key, bool value);
    QCoro::Task<bool> setList(QString key, QStringList value);
    QCoro::Task<bool> remove(QString key);
    QCoro::Task<bool> clear();

    /// Stamped into every store file this service creates ("ZRVP").
    static constexpr qint32 applicationId = 0x5A525650;

    /// Seam for tests: runs inside each burst's transaction just before its COMMIT, with the number
    /// of writes in the burst; returning false fails the commit (as a full disk would).
    void setCommitHook(std::function<bool(int writes)> hook) { m_commitHook = std::move(hook); }

Q_SIGNALS:
    /// After a write or removal of `key` (once per key for `clear`) has been committed, or has
    /// failed to be: the memory copy holds it either way.
    void changed(const QString &key);

private:
    using Value = std::variant<QString, qint64, double, bool, QStringList>;
    enum class Kind { text = 1, integer = 2, real = 3, boolean = 4, list = 5 };
    enum class OpenResult { ok, unusable, rejected };

    /// One queued change of the file, and the keys whose readers hear of it once it is committed.
    struct Write {
        enum class Op { upsert, remove, clear };
        Op op;
        QString key;
        Value value;
        QStringList notify;
    };

    QCoro::Task<bool> store(QString key, Value value);
    SharedCompletion<bool> enqueue(Write write);
    void flush();
    /// What a burst leaves in the file (it is one transaction): whether a clear removed the rows
    /// it does not write again, and each key it touches with its last value (none: removed).
    struct BurstEnd {
        bool cleared = false;
        QHash<QString, std::optional<Value>> last;
    };
    static BurstEnd endOf(const std::vector<Write> &writes);
    bool commitBurst(const std::vector<Write> &writes, const BurstEnd &end);
    /// Whether the file would hold anything else once a burst that ends so is committed.
    bool changesTheFile(const BurstEnd &end) const;
    void noteCommitted(const BurstEnd &end);
    /// Whether another connection (a second instance of the app) has committed to the file since
    /// it was read: what this service knows of its rows is stale from then on.
    bool writtenElsewhere();
    bool persist(const QString &key, const Value &value);
    bool persistRemoval(const QString &key);
    bool persistClear();

    OpenResult openFile(QString *reason);
    /// Every commit's data reaches the -wal before its acknowledgement; the disk waits only at
    /// checkpoints. Until the first frame is shown the store runs without those waits.
    void applySynchronousNormal();
    std::optional<QSqlError> loadRows();
    bool moveAside(const QString &reason);
    void closeConnection();
    void requireOpen(const char *operation) const;
    const Value *find(const QString &key, const char *operation) const;
    void logFailure(const QString &what, const QString &detail) const;

    static Kind kindOf(const Value &value);
    static QString kindName(Kind kind);

    QString m_filePath;
    QString m_connectionName;
    bool m_open = false;
    bool m_persistent = false;
    QHash<QString, Value> m_values;
    // What the file holds, as far as this service knows: the rows it loaded and the bursts it
    // committed since (none for a row it could not read). A burst that leaves it as it is is not
    // written, so the many start-up writes of values already stored cost no transaction.
    QHash<QString, std::optional<Value>> m_persisted;
    qint64 m_readVersion = -1; ///< the file's `data_version` when it was read
    bool m_persistedStale = false;
    // Prepared statements; they hold copies of the connection, so they go before it is removed.
    std::unique_ptr<QSqlQuery> m_upsert;
    std::unique_ptr<QSqlQuery> m_delete;
    std::unique_ptr<QSqlQuery> m_dataVersion;
    // The burst of this event-loop turn: its writes and the completion they all wait for.
    std::vector<Write> m_pending;
    SharedCompletion<bool> m_burst;
    bool m_flushScheduled = false;
    std::function<bool(int)> m_commitHook;
};
