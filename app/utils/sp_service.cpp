/*
 * Keeps typed preference values in a hash for reading and mirrors changes to an SQLite table, with
 * one transaction per event-loop turn. init opens the file, moves a rejected one aside and tries
 * once more, and otherwise falls back to read-only loading or plain memory. A setter changes
 * m_values first and then queues a Write; a zero-delay timer runs flush, which compares the
 * queue's net effect with m_persisted and replays it through the prepared statements only if
 * needed. flush then emits changed and completes the burst its writers await. close drains the
 * queue before the connection goes.
 */
#include "utils/sp_service.h"

#include "framework/container.h"

#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/first_frame.h"
#include "framework/platform/sqlite_library.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <cstring>

namespace {

const QString kSpServiceTag = QStringLiteral("SpService");
const QString kInitTag = QStringLiteral("SpService init");

// SQLite primary result codes that mean the file's content is not a usable database.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

constexpr int kSqliteError = 1;

// The driver gives the code as text, and it may be an extended code whose low byte is the primary
// one: 267 (0x10B) masks to 11, corruption. Text that is not a number gives -1, which matches none
// of the constants.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

// Separates content that has to be replaced from a file that merely cannot be used now. A lock (5)
// or a failed open (14) is not damage, so such a file stays where it is.
bool isDamage(const QSqlError &error)
{
    const int code = primaryCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADb;
}

QString describe(const QSqlError &error)
{
    return QStringLiteral("%1 (%2)").arg(error.text(), error.nativeErrorCode());
}

// Qt registers connections by name for the whole process, and adding one under a used name
// replaces the earlier one. The counter gives each store its own, starting with SpService-1.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("SpService-%1").arg(++counter);
}

// Compact JSON keeps element boundaries whatever the texts contain, and an empty list becomes [],
// which stays distinct from an absent key.
QString encodeList(const QStringList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// One element that is not text refuses the whole list: ["a",1] gives nullopt, not ["a"]. loadRows
// then counts the row as skipped.
std::optional<QStringList> decodeList(const QVariant &stored)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : doc.array()) {
        if (!item.isString())
            return std::nullopt;
        list << item.toString();
    }
    return list;
}

// A file that can be read but not written (a read-only folder) still serves its values: opened
// read-only on `connection`; false when even that fails. "mode=ro" sees the latest commits but needs
// the -shm beside the file; "immutable=1" reads the file alone, for a folder where not even that can
// be made.
bool openReadOnlyConnection(const QString &filePath, const QString &connection, qint32 applicationId)
{
    const QFileInfo info(filePath);
    if (!info.isFile() || info.size() == 0)
        return false;
    // The path is percent-encoded because a literal ? or # in it would be taken for the start of
    // the URI's query or fragment, and the mode appended below would be lost.
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    for (const QString &mode : { QStringLiteral("?mode=ro"), QStringLiteral("?immutable=1") }) {
        {
            // The handle and the query live in this inner block so that both are gone before
            // removeDatabase, which needs every copy of the connection released. The second mode
            // then registers the same name again.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(uri + mode);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=250"));
            if (db.open()) {
                QSqlQuery query(db);
                // This path bypasses openFile, so the stamp is checked here as well. The count
                // proves that the table exists and can really be read in this mode, which a
                // successful open alone does not.
                const bool ours = query.exec(QStringLiteral("PRAGMA application_id")) && query.next()
                    && query.value(0).toLongLong() == applicationId
                    && query.exec(QStringLiteral("SELECT count(*) FROM prefs")) && query.next();
                // The connection stays registered on success, because loadRows finds it by name.
                // closeConnection removes it later.
                if (ours)
                    return true;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return false;
}

} // namespace

// The text names the key, then the stored kind, then the requested one, so the last two arguments
// are passed in the reverse of the parameter order.
SpKindMismatch::SpKindMismatch(const QString &key, const QString &expected, const QString &actual)
    : std::runtime_error(QStringLiteral("偏好 \"%1\" 存的是 %2，不是 %3").arg(key, actual, expected).toStdString())
{
}

SpService::SpService(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath.isEmpty() ? fw::AppPaths::supportDir() + QStringLiteral("/prefs.sqlite") : std::move(filePath))
    , m_connectionName(nextConnectionName())
{
}

// The pending burst has to be written while the members still exist. The queued timer is bound to
// this object and does not fire once it is gone.
SpService::~SpService()
{
    close();
}

// The body never suspends, and a bad file is not reported by an exception: the task still
// completes with an open store, and isPersistent tells whether writes reach the file.
QCoro::Task<SpService *> SpService::init()
{
    if (m_open)
        throw std::logic_error("SpService::init: the store is already open");
    LogUtils::printLog(kInitTag, QStringLiteral("数据库初始化"));

    QString reason;
    OpenResult result = openFile(&reason);
    if (result == OpenResult::rejected) {
        // Never delete what is there: it may still be worth a look.
        result = moveAside(reason) ? openFile(&reason) : OpenResult::unusable;
        // A second rejection is demoted, so one init moves at most one file aside and the
        // read-only attempt below still gets its turn.
        if (result == OpenResult::rejected)
            result = OpenResult::unusable;
    }
    m_persistent = result == OpenResult::ok;
    if (!m_persistent) {
        // openFile may have failed with its connection already registered. The name has to be free
        // again before the read-only attempt uses it.
        closeConnection();
        m_values.clear();
        // A folder that cannot be written still lets the stored values be read.
        if (result == OpenResult::unusable && openReadOnlyConnection(m_filePath, m_connectionName, applicationId)
            && !loadRows()) {
            // loadRows returns an error or nothing, so its negation above means the rows are in.
            // m_persistent stays false, so later writes never try this read-only connection and
            // complete with false.
            LogUtils::printLog(kSpServiceTag,
                QStringLiteral("偏好数据库只能读取，已载入 %1 个值；本次运行的修改只保存在内存中: %2 (%3)")
                    .arg(m_values.size())
                    .arg(m_filePath, reason),
                QStringLiteral("open"), LogLevel::error);
        } else {
            closeConnection();
            m_values.clear();
            LogUtils::printLog(kSpServiceTag,
                QStringLiteral("偏好数据库无法使用，本次运行只保存在内存中: %1 (%2)").arg(m_filePath, reason),
                QStringLiteral("open"), LogLevel::error);
        }
    }
    // Set for a memory-only store too: m_open means that reads and writes are allowed, while
    // m_persistent alone decides whether the file is involved.
    m_open = true;
    LogUtils::printLog(kInitTag, QStringLiteral("数据库准备完毕"));
    co_return this;
}

// The order matters: flush needs the prepared statements and m_persisted, and listeners of its
// signals may still read values, so the connection and the maps go afterwards. A repeated call
// finds an empty queue and no connection.
void SpService::close()
{
    // Nothing written before closing is lost.
    flush();
    closeConnection();
    m_values.clear();
    m_persisted.clear();
    m_open = false;
    m_persistent = false;
}

// ---- reads ----

QString SpService::getString(const QString &key, const QString &defaultValue) const
{
    // A closed store throws inside find, so null means just that the key is absent. A value of
    // another kind is not converted: a stored integer throws here instead of giving its digits.
    const Value *value = find(key, "getString");
    if (!value)
        return defaultValue;
    if (const auto *text = std::get_if<QString>(value))
        return *text;
    throw SpKindMismatch(key, kindName(Kind::text), kindName(kindOf(*value)));
}

qint64 SpService::getInt(const QString &key, qint64 defaultValue) const
{
    const Value *value = find(key, "getInt");
    if (!value)
        return defaultValue;
    if (const auto *number = std::get_if<qint64>(value))
        return *number;
    throw SpKindMismatch(key, kindName(Kind::integer), kindName(kindOf(*value)));
}

// Integers are not widened: after setInt(k, 3), getDouble(k, 0) throws instead of giving 3.0.
double SpService::getDouble(const QString &key, double defaultValue) const
{
    const Value *value = find(key, "getDouble");
    if (!value)
        return defaultValue;
    if (const auto *number = std::get_if<double>(value))
        return *number;
    throw SpKindMismatch(key, kindName(Kind::real), kindName(kindOf(*value)));
}

// Looks into m_values directly, because find would throw on a closed store. A stored integer 1
// gives the default, and so do texts such as "yes" or "1".
bool SpService::getBool(const QString &key, bool defaultValue) const
{
    if (!m_open)
        return defaultValue;
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return defaultValue;
    if (const auto *flag = std::get_if<bool>(&*it))
        return *flag;
    if (const auto *text = std::get_if<QString>(&*it)) {
        if (text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return defaultValue;
}

// An absent key and a stored empty list both read as an empty list; containsKey tells them apart.
QStringList SpService::getList(const QString &key) const
{
    const Value *value = find(key, "getList");
    if (!value)
        return {};
    if (const auto *list = std::get_if<QStringList>(value))
        return *list;
    throw SpKindMismatch(key, kindName(Kind::list), kindName(kindOf(*value)));
}

bool SpService::containsKey(const QString &key) const
{
    requireOpen("containsKey");
    return m_values.contains(key);
}

QStringList SpService::getKeys() const
{
    requireOpen("getKeys");
    return m_values.keys();
}

// ---- writes ----

QCoro::Task<bool> SpService::setString(QString key, QString value)
{
    // Naming the alternative outright leaves nothing to the variant's conversion rules. This
    // matters because the alternative's index becomes the kind stored in the file.
    return store(std::move(key), Value(std::in_place_type<QString>, std::move(value)));
}

QCoro::Task<bool> SpService::setInt(QString key, qint64 value)
{
    return store(std::move(key), Value(std::in_place_type<qint64>, value));
}

QCoro::Task<bool> SpService::setDouble(QString key, double value)
{
    return store(std::move(key), Value(std::in_place_type<double>, value));
}

QCoro::Task<bool> SpService::setBool(QString key, bool value)
{
    return store(std::move(key), Value(std::in_place_type<bool>, value));
}

QCoro::Task<bool> SpService::setList(QString key, QStringList value)
{
    return store(std::move(key), Value(std::in_place_type<QStringList>, std::move(value)));
}

// The memory copy changes at once, so reads see the value; the file follows with the burst of
// this turn, in call order, and `changed` goes out after its COMMIT, so a listener writing the
// same key lands in a later burst and cannot be overtaken.
QCoro::Task<bool> SpService::store(QString key, Value value)
{
    // This throws inside a coroutine, so the exception is held by the task and reaches the caller
    // when it awaits, not at the call itself.
    requireOpen("set");
    // The map gets a copy and the queue takes the original, so a later write to the same key
    // cannot alter what this queued entry will store.
    m_values.insert(key, value);
    SharedCompletion<bool> burst = enqueue(Write{ Write::Op::upsert, key, std::move(value), QStringList{ key } });
    auto awaiter = burst.awaiter();
    const bool committed = co_await awaiter;
    co_return committed;
}

QCoro::Task<bool> SpService::remove(QString key)
{
    requireOpen("remove");
    const bool existed = m_values.remove(key) > 0;
    // The removal is queued even if memory has no such key: a row that loadRows could not read is
    // missing from m_values but still in the file. Listeners hear of it only if a value really
    // went away.
    SharedCompletion<bool> burst
        = enqueue(Write{ Write::Op::remove, key, Value(), existed ? QStringList{ key } : QStringList() });
    auto awaiter = burst.awaiter();
    const bool committed = co_await awaiter;
    co_return committed;
}

QCoro::Task<bool> SpService::clear()
{
    requireOpen("clear");
    // The keys are taken before the map is emptied, as they are the list of listeners'
    // notifications for this write.
    const QStringList keys = m_values.keys();
    m_values.clear();
    SharedCompletion<bool> burst = enqueue(Write{ Write::Op::clear, QString(), Value(), keys });
    auto awaiter = burst.awaiter();
    const bool committed = co_await awaiter;
    co_return committed;
}

SharedCompletion<bool> SpService::enqueue(Write write)
{
    if (!m_persistent) {
        // Memory only: the same failure line as a write that reached the file would give.
        const bool ok = write.op == Write::Op::upsert ? persist(write.key, write.value)
            : write.op == Write::Op::remove           ? persistRemoval(write.key)
                                                      : persistClear();
        // Without a file there is no burst to wait for, so the signal goes out inside the caller's
        // own write, before the task is returned.
        for (const QString &key : write.notify)
            Q_EMIT changed(key);
        SharedCompletion<bool> done;
        done.complete(ok);
        return done;
    }
    m_pending.push_back(std::move(write));
    // One timer serves the whole burst. It fires when control is back in the event loop, so three
    // setters called in a row end in one flush of three writes, and all three wait on the same
    // m_burst.
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QTimer::singleShot(0, this, [this] { flush(); });
    }
    return m_burst;
}

void SpService::flush()
{
    // Reset before the signals below, so that a listener's write schedules a new timer. If close
    // has already flushed, the timer finds an empty queue and returns.
    m_flushScheduled = false;
    if (m_pending.empty())
        return;
    // Queue and completion are both replaced before anything else runs. A listener that writes
    // during the loop below then fills the new ones, and neither disturbs this iteration nor gets
    // completed with this burst's result.
    const std::vector<Write> writes = std::exchange(m_pending, {});
    SharedCompletion<bool> burst = std::exchange(m_burst, SharedCompletion<bool>());
    const BurstEnd end = endOf(writes);
    // The version query runs only if the burst seems to change nothing, since any other burst is
    // written anyway. A skipped burst counts as committed: setInt(k, 5) over a stored 5 completes
    // with true and costs no transaction.
    const bool leavesTheFile = !changesTheFile(end) && !writtenElsewhere();
    const bool committed = leavesTheFile || commitBurst(writes, end);
    // Signals precede the completion, so listeners hear of the change before the awaiting writers
    // are told the result. A failed burst signals as well, because m_values already holds its
    // changes.
    for (const Write &write : writes) {
        for (const QString &key : write.notify)
            Q_EMIT changed(key);
    }
    burst.complete(committed);
}

bool SpService::commitBurst(const std::vector<Write> &writes, const BurstEnd &end)
{
    // Passing false keeps Qt from reopening a closed connection on its own; the transaction then
    // fails and is logged.
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction()) {
        logFailure(QStringLiteral("开始事务"), describe(db.lastError()));
        return false;
    }
    bool ok = true;
    for (const Write &write : writes) {
        switch (write.op) {
        case Write::Op::upsert:
            ok = persist(write.key, write.value);
            break;
        case Write::Op::remove:
            ok = persistRemoval(write.key);
            break;
        case Write::Op::clear:
            ok = persistClear();
            break;
        }
        if (!ok)
            break;
    }
    // The hook runs after all the statements have succeeded, so a refusal exercises the same
    // rollback as a failed COMMIT.
    if (ok && m_commitHook && !m_commitHook(int(writes.size()))) {
        logFailure(QStringLiteral("提交 %1 项写入").arg(writes.size()), QStringLiteral("提交被拒绝"));
        ok = false;
    }
    if (ok && !db.commit()) {
        logFailure(QStringLiteral("提交 %1 项写入").arg(writes.size()), describe(db.lastError()));
        ok = false;
    }
    // All or nothing: a burst that failed anywhere leaves the file as it was before it.
    if (!ok)
        db.rollback();
    else
        noteCommitted(end);
    return ok;
}

namespace {

// Bit for bit, so that a double is never taken for another that compares equal (0.0 and -0.0).
template <typename V> bool sameStoredValue(const V &a, const V &b)
{
    // The kind counts as part of the value: integer 1 and bool true are bound alike but differ in
    // the kind column. This check also guarantees that b holds a double in the comparison below.
    if (a.index() != b.index())
        return false;
    if (const double *x = std::get_if<double>(&a))
        return std::memcmp(x, &std::get<double>(b), sizeof(double)) == 0;
    return a == b;
}

} // namespace

// Reduces the queue to its net effect. Set a=1, clear, set b=2, remove b ends as cleared with b
// mapped to nullopt; a is gone from last, because the clear already accounts for it. A key missing
// from last was not touched after the last clear.
SpService::BurstEnd SpService::endOf(const std::vector<Write> &writes)
{
    BurstEnd end;
    for (const Write &write : writes) {
        switch (write.op) {
        case Write::Op::upsert:
            end.last.insert(write.key, write.value);
            break;
        case Write::Op::remove:
            end.last.insert(write.key, std::nullopt);
            break;
        case Write::Op::clear:
            end.cleared = true;
            end.last.clear();
            break;
        }
    }
    return end;
}

bool SpService::changesTheFile(const BurstEnd &end) const
{
    // A clear changes nothing if each known row is written again with the same value. With a=1 and
    // b=2 in the file, clear, a=1, b=2 needs no transaction, while clear, a=1 loses b and returns
    // true here. Changed values are left to the loop below.
    if (end.cleared) {
        for (auto it = m_persisted.cbegin(); it != m_persisted.cend(); ++it) {
            const auto kept = end.last.constFind(it.key());
            if (kept == end.last.cend() || !kept->has_value())
                return true;
        }
    }
    for (auto it = end.last.cbegin(); it != end.last.cend(); ++it) {
        const auto held = m_persisted.constFind(it.key());
        // Removing a key matters only if the file has its row, and an unreadable row counts as
        // one. Likewise any value written over an unreadable row is a change, since there is
        // nothing to compare it with.
        if (!it->has_value()) {
            if (held != m_persisted.cend())
                return true;
            continue;
        }
        if (held == m_persisted.cend() || !held->has_value() || !sameStoredValue(**held, **it))
            return true;
    }
    return false;
}

// Called only after a successful COMMIT. After a rollback m_persisted still describes the file, so
// repeating the failed write is seen as a change and tried again, although m_values already holds
// the value.
void SpService::noteCommitted(const BurstEnd &end)
{
    // The clear comes first, because last holds what the burst wrote or removed after it.
    if (end.cleared)
        m_persisted.clear();
    for (auto it = end.last.cbegin(); it != end.last.cend(); ++it) {
        if (it->has_value())
            m_persisted.insert(it.key(), *it);
        else
            m_persisted.remove(it.key());
    }
}

bool SpService::writtenElsewhere()
{
    // Staleness is never reset here, only by openFile, which reads the rows again. Until then no
    // burst is skipped. A version query that fails counts as stale too.
    if (m_persistedStale)
        return true;
    // The version moves only with other connections' commits, never with this one's.
    if (!m_dataVersion || !m_dataVersion->exec() || !m_dataVersion->next()
        || m_dataVersion->value(0).toLongLong() != m_readVersion)
        m_persistedStale = true;
    if (m_dataVersion)
        m_dataVersion->finish();
    return m_persistedStale;
}

bool SpService::persist(const QString &key, const Value &value)
{
    if (!m_persistent) {
        logFailure(QStringLiteral("写入 %1").arg(key), QStringLiteral("数据库不可用"));
        return false;
    }
    QVariant stored;
    // The value column has no declared type, so SQLite keeps each value in the form it is bound
    // in. Booleans share the integer form and lists the text form; only the kind column tells them
    // apart on loading.
    switch (kindOf(value)) {
    case Kind::text:
        stored = std::get<QString>(value);
        break;
    case Kind::integer:
        stored = QVariant::fromValue<qlonglong>(std::get<qint64>(value));
        break;
    case Kind::real:
        stored = std::get<double>(value);
        break;
    case Kind::boolean:
        stored = QVariant::fromValue<qlonglong>(std::get<bool>(value) ? 1 : 0);
        break;
    case Kind::list:
        stored = encodeList(std::get<QStringList>(value));
        break;
    }
    m_upsert->bindValue(0, key);
    m_upsert->bindValue(1, int(kindOf(value)));
    m_upsert->bindValue(2, stored);
    const bool ok = m_upsert->exec();
    if (!ok)
        logFailure(QStringLiteral("写入 %1").arg(key), describe(m_upsert->lastError()));
    // The outcome and the error text are taken before finish, which resets the query for its next
    // use.
    m_upsert->finish();
    return ok;
}

bool SpService::persistRemoval(const QString &key)
{
    if (!m_persistent) {
        logFailure(QStringLiteral("删除 %1").arg(key), QStringLiteral("数据库不可用"));
        return false;
    }
    m_delete->bindValue(0, key);
    // A key without a row is no error: the statement deletes nothing and still succeeds.
    const bool ok = m_delete->exec();
    if (!ok)
        logFailure(QStringLiteral("删除 %1").arg(key), describe(m_delete->lastError()));
    m_delete->finish();
    return ok;
}

bool SpService::persistClear()
{
    if (!m_persistent) {
        logFailure(QStringLiteral("清空"), QStringLiteral("数据库不可用"));
        return false;
    }
    // A new query on the same named connection, so the deletion belongs to the transaction
    // commitBurst has begun and is undone with it.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    const bool ok = query.exec(QStringLiteral("DELETE FROM prefs"));
    if (!ok)
        logFailure(QStringLiteral("清空"), describe(query.lastError()));
    return ok;
}

// ---- opening ----

SpService::OpenResult SpService::openFile(QString *reason)
{
    // init may call this a second time after moveAside, so each attempt starts with the connection
    // name free and no rows left from the one before.
    closeConnection();
    m_values.clear();
    m_persisted.clear();
    m_persistedStale = false;

    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        *reason = QStringLiteral("无法创建目录 %1").arg(info.absolutePath());
        return OpenResult::unusable;
    }

    // Garbage is refused before SQLite sees it: closing a connection on it would delete a stray -wal
    // that has to be moved aside with the file.
    if (info.exists() && info.size() > 0) {
        // The 16 bytes compared are the 15 letters and the closing zero byte. A non-empty file
        // shorter than that is rejected, while one that cannot be opened for reading goes on to
        // SQLite, whose error decides. An empty file passes as a new store.
        QFile file(m_filePath);
        if (file.open(QIODevice::ReadOnly) && file.read(16) != QByteArray("SQLite format 3", 16)) {
            *reason = QStringLiteral("文件头不是 SQLite 数据库");
            return OpenResult::rejected;
        }
    }

    fw::loadSqliteLibrary();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_filePath);
    // Another process holding the lock must not freeze the UI for long.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=250"));
    if (!db.open()) {
        *reason = describe(db.lastError());
        return isDamage(db.lastError()) ? OpenResult::rejected : OpenResult::unusable;
    }

    // open() succeeds on any file: the first real read tells a database from garbage.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next()) {
        *reason = describe(query.lastError());
        return isDamage(query.lastError()) ? OpenResult::rejected : OpenResult::unusable;
    }
    const bool empty = query.value(0).toLongLong() == 0;
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next()) {
        *reason = describe(query.lastError());
        return isDamage(query.lastError()) ? OpenResult::rejected : OpenResult::unusable;
    }
    const qint64 stamp = query.value(0).toLongLong();
    // Empty means no schema entries at all, not merely no prefs table. Stamp 0 with no entries is
    // a new store; stamp 0 with two tables belongs to something else and is rejected without being
    // changed.
    const bool fresh = stamp == 0 && empty;
    if (!fresh && stamp != applicationId) {
        *reason = QStringLiteral("application_id 为 %1，不是本应用的偏好数据库").arg(stamp);
        return OpenResult::rejected;
    }

    // A new store holds nothing to lose: it is made without waiting for the disk (six flushes
    // before the first window), and every write after it is flushed as usual.
    if (fresh && !query.exec(QStringLiteral("PRAGMA synchronous=OFF"))) {
        *reason = describe(query.lastError());
        return isDamage(query.lastError()) ? OpenResult::rejected : OpenResult::unusable;
    }
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()) {
        *reason = describe(query.lastError());
        return isDamage(query.lastError()) ? OpenResult::rejected : OpenResult::unusable;
    }
    const QString mode = query.value(0).toString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        LogUtils::printLog(kSpServiceTag, QStringLiteral("偏好数据库未能切换到 WAL，当前日志模式: %1").arg(mode),
            QStringLiteral("journal"), LogLevel::warn);

    // Stamp and table in one transaction, so a crash never leaves an unstamped table behind.
    const bool created = db.transaction()
        && (!fresh || query.exec(QStringLiteral("PRAGMA application_id=%1").arg(applicationId)))
        && query.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"))
        && db.commit();
    if (!created) {
        // The failure may come from a statement or from the BEGIN or COMMIT around it. The error
        // is copied before the rollback, which could replace it.
        const QSqlError error = query.lastError().isValid() ? query.lastError() : db.lastError();
        db.rollback();
        *reason = describe(error);
        return isDamage(error) ? OpenResult::rejected : OpenResult::unusable;
    }
    // The first write of a run makes a new -wal, and NORMAL waits for the disk twice for it (the
    // -wal's header and its folder). Before the first frame nothing is lost without those waits
    // but a power cut's worth of that instant: a killed process keeps every commit either way.
    if (fw::FirstFrame::pending()) {
        // A refusal keeps SQLite's default, which only waits more.
        query.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        fw::FirstFrame::after(this, [this] { applySynchronousNormal(); });
    } else {
        applySynchronousNormal();
    }

    if (const std::optional<QSqlError> error = loadRows(); error) {
        *reason = describe(*error);
        // Our statements are fixed, so a plain SQL error here means a table of the wrong shape.
        return isDamage(*error) || primaryCode(*error) == kSqliteError ? OpenResult::rejected : OpenResult::unusable;
    }

    m_upsert = std::make_unique<QSqlQuery>(db);
    m_delete = std::make_unique<QSqlQuery>(db);
    // REPLACE swaps the whole row, so writing an integer over a text changes the kind together
    // with the value.
    if (!m_upsert->prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)"))
        || !m_delete->prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"))) {
        *reason = describe(m_upsert->lastError().isValid() ? m_upsert->lastError() : m_delete->lastError());
        return OpenResult::unusable;
    }
    // Without it nothing tells a stale knowledge of the rows: every burst is written then.
    m_dataVersion = std::make_unique<QSqlQuery>(db);
    // SQLite's data_version is comparable only within one connection, so the reference value is
    // taken on the same connection and statement that writtenElsewhere asks later.
    if (m_dataVersion->prepare(QStringLiteral("PRAGMA data_version")) && m_dataVersion->exec() && m_dataVersion->next())
        m_readVersion = m_dataVersion->value(0).toLongLong();
    else
        m_persistedStale = true;
    m_dataVersion->finish();
    return OpenResult::ok;
}

void SpService::applySynchronousNormal()
{
    // This may run after the first frame, when the store has already been closed. The connection
    // is therefore looked up by name instead of being captured.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        LogUtils::printLog(kSpServiceTag,
            QStringLiteral("偏好数据库未能设置 synchronous=NORMAL: %1").arg(describe(query.lastError())),
            QStringLiteral("journal"), LogLevel::warn);
}

std::optional<QSqlError> SpService::loadRows()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // The rows are walked once from start to end, so Qt need not cache the ones already passed.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, kind, value FROM prefs")))
        return query.lastError();
    int skipped = 0;
    while (query.next()) {
        const QString key = query.value(0).toString();
        const int kind = query.value(1).toInt();
        const QVariant stored = query.value(2);
        bool ok = true;
        // The number comes from the file and may match no enumerator; the default branch then
        // skips the row.
        switch (Kind(kind)) {
        case Kind::text:
            m_values.insert(key, Value(std::in_place_type<QString>, stored.toString()));
            break;
        case Kind::integer:
            m_values.insert(key, Value(std::in_place_type<qint64>, stored.toLongLong(&ok)));
            break;
        case Kind::real:
            m_values.insert(key, Value(std::in_place_type<double>, stored.toDouble(&ok)));
            break;
        case Kind::boolean:
            m_values.insert(key, Value(std::in_place_type<bool>, stored.toLongLong(&ok) != 0));
            break;
        case Kind::list:
            if (const auto list = decodeList(stored))
                m_values.insert(key, Value(std::in_place_type<QStringList>, *list));
            else
                ok = false;
            break;
        default:
            ok = false;
        }
        if (!ok) {
            m_values.remove(key);
            ++skipped;
        }
        // An unreadable row is noted without a value instead of being left out, so that a later
        // remove or clear knows there is something to delete.
        const auto read = m_values.constFind(key);
        m_persisted.insert(key, read == m_values.cend() ? std::nullopt : std::optional<Value>(*read));
    }
    // next returns false both at the end and on a read error, and only lastError tells which. The
    // rows read so far are dropped, so a partial load never passes for a whole one.
    if (query.lastError().isValid()) {
        m_values.clear();
        m_persisted.clear();
        return query.lastError();
    }
    if (skipped > 0)
        LogUtils::printLog(kSpServiceTag, QStringLiteral("偏好数据库中有 %1 条无法解读的记录，已忽略").arg(skipped),
            QStringLiteral("load"), LogLevel::warn);
    return std::nullopt;
}

bool SpService::moveAside(const QString &reason)
{
    // The file has to be released before it is renamed, as some platforms refuse to rename an open
    // one.
    closeConnection();
    const QString stamp = fw::Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_filePath + QStringLiteral(".bad-") + stamp;
    // All three names must be free, since the companions move under the same base. A second move
    // within the same second gets the base name followed by -2.
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral("-wal"))
                    || QFileInfo::exists(target + QStringLiteral("-shm"));
         ++n)
        target = base + QStringLiteral("-%1").arg(n);

    // The main file goes first: if it cannot be moved, nothing has changed on disk.
    if (!QFile::rename(m_filePath, target)) {
        LogUtils::printLog(kSpServiceTag, QStringLiteral("无法移走损坏的偏好数据库 %1: %2").arg(m_filePath, reason),
            QStringLiteral("moveAside"), LogLevel::error);
        return false;
    }
    // A stale -wal left beside a fresh file would be replayed into it.
    for (const QString &suffix : { QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        // The main file is already moved by now. Returning false makes init treat the store as
        // unusable, so no new database is created beside the leftover.
        if (QFileInfo::exists(m_filePath + suffix) && !QFile::rename(m_filePath + suffix, target + suffix)) {
            LogUtils::printLog(kSpServiceTag,
                QStringLiteral("无法移走 %1%2，偏好数据库本次不可用").arg(m_filePath, suffix),
                QStringLiteral("moveAside"), LogLevel::error);
            return false;
        }
    }
    LogUtils::printLog(kSpServiceTag,
        QStringLiteral("偏好数据库损坏或不属于本应用，已移到 %1，重新建立: %2").arg(target, reason),
        QStringLiteral("moveAside"), LogLevel::error);
    return true;
}

void SpService::closeConnection()
{
    m_upsert.reset();
    m_delete.reset();
    m_dataVersion.reset();
    // Makes the call repeatable: it also runs before the first open and after a failed one, when
    // no connection is registered under the name.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// ---- helpers ----

void SpService::requireOpen(const char *operation) const
{
    if (!m_open)
        throw std::logic_error(std::string("SpService::") + operation + ": the store is not initialised");
}

// The pointer leads into the hash and holds only until the next insertion or removal, so the
// getters copy the value out at once.
const SpService::Value *SpService::find(const QString &key, const char *operation) const
{
    requireOpen(operation);
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? nullptr : &*it;
}

void SpService::logFailure(const QString &what, const QString &detail) const
{
    LogUtils::printLog(kSpServiceTag, QStringLiteral("偏好%1 未能保存到文件: %2").arg(what, detail),
        QStringLiteral("write"), LogLevel::warn);
}

// Relies on Value and Kind listing the same types in the same order, with Kind starting at 1: a
// double has index 2 and so becomes 3, real. These numbers are stored in the file, so reordering
// either list would misread existing rows.
SpService::Kind SpService::kindOf(const Value &value)
{
    return Kind(value.index() + 1);
}

QString SpService::kindName(Kind kind)
{
    switch (kind) {
    case Kind::text:
        return QStringLiteral("text");
    case Kind::integer:
        return QStringLiteral("integer");
    case Kind::real:
        return QStringLiteral("double");
    case Kind::boolean:
        return QStringLiteral("bool");
    case Kind::list:
        return QStringLiteral("list");
    }
    // Reached only for a number outside the enumerators.
    return QStringLiteral("unknown");
}

// A missing store and one not yet opened both give null, so callers have one case to test. A
// memory-only store is returned like any other, since it counts as initialised.
SpService *SpService::ready()
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    return sp && sp->isInitialized() ? sp : nullptr;
}
