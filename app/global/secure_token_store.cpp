/*
 * Keeps a session token in memory and mirrors it to one of two backends, a system keyring or a
 * file. Loading settles the backend first, then takes the stored value, then moves tokens left in
 * other places into that backend. Changes go through one optional pending slot that a single write
 * loop drains, so two writes do not overlap. The object can be destroyed while a coroutine is
 * suspended, so steps that touch members after a wait check a QPointer first.
 */
#include "global/secure_token_store.h"

#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {
const QString kSecureTokenStoreTag = QStringLiteral("SecureTokenStore");
const QString kSecureTokenStoreService = QStringLiteral("Zorvik");
const QString kKey = QStringLiteral("session-token");
const QString kPlainPreference = QStringLiteral("sessionToken");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

std::unique_ptr<SecureTokenStore> &secureTokenStoreSlot()
{
    static std::unique_ptr<SecureTokenStore> store;
    return store;
}

bool fileForced()
{
    // The comparison ignores case, so "FILE" counts too; an unset variable gives an empty string
    // and leaves the keyring in play.
    return qEnvironmentVariable("ZORVIK_TOKEN_STORE").compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}
} // namespace

SecureTokenStore::SecureTokenStore() = default;

SecureTokenStore &SecureTokenStore::instance()
{
    if (!secureTokenStoreSlot())
        secureTokenStoreSlot().reset(new SecureTokenStore());
    return *secureTokenStoreSlot();
}

void SecureTokenStore::resetInstance()
{
    secureTokenStoreSlot().reset();
}

QString SecureTokenStore::filePath()
{
    return QDir(fw::AppPaths::supportDir()).filePath(QStringLiteral("session-token"));
}

QString SecureTokenStore::token() const
{
    // A value set before loading ends wins over the file, even when it is empty, so a sign-out
    // during start-up is not undone by the old token.
    if (m_loaded || m_changedWhileLoading)
        return m_token;
    // Start-up awaits load(); a caller that comes earlier still sees a token kept in the file.
    return readFile();
}

void SecureTokenStore::setToken(QString token)
{
    // Copied here because the same string is moved into the pending slot below.
    m_token = token;
    // Tells load() to keep this value instead of the stored one. The write itself waits in
    // m_pending until load() has chosen a backend.
    if (!m_loaded)
        m_changedWhileLoading = true;
    m_pending = std::move(token);
    if (m_loaded && !m_writing)
        fw::fireAndForget(pump(), QStringLiteral("SecureTokenStore.write"));
}

void SecureTokenStore::eraseStored()
{
    // An engaged optional holding an empty string means "remove what is stored", while nullopt
    // means "nothing to write". m_token is left alone, so token() still returns it.
    m_pending = QString();
    if (m_loaded && !m_writing)
        fw::fireAndForget(pump(), QStringLiteral("SecureTokenStore.erase"));
}

QCoro::Task<bool> SecureTokenStore::flush()
{
    // With nothing queued the last result stands, which is true when no write has run yet.
    if (!m_writing && !m_pending)
        co_return m_lastWriteOk;
    if (!m_writing && !m_loaded)
        co_return false; // nothing can be written before the backend is known
    auto idle = m_idle.awaiter();
    const bool ok = co_await idle;
    co_return ok;
}

QCoro::Task<> SecureTokenStore::load()
{
    if (m_loaded)
        co_return;
    if (m_loading) {
        // A second caller waits for the first one's answer instead of going on without a token.
        auto loaded = m_loadDone.awaiter();
        co_await loaded;
        co_return;
    }
    m_loading = true;
    QPointer<SecureTokenStore> self(this);

    QString stored;
    if (fileForced()) {
        m_backend = Backend::file;
    } else {
        // nullopt means the keyring could not be used and selects the file; an empty string means
        // it answered but holds no token, and keeps the keyring as backend.
        std::optional<QString> fromKeychain = co_await readKeychain();
        if (!self)
            co_return;
        if (fromKeychain) {
            m_backend = Backend::keychain;
            stored = *fromKeychain;
        } else {
            m_backend = Backend::file;
            LogUtils::printLog(kSecureTokenStoreTag, QStringLiteral("系统钥匙串不可用，使用受保护文件存储会话令牌"), {},
                LogLevel::warn);
        }
    }
    if (m_backend == Backend::file)
        stored = readFile();

    if (!m_changedWhileLoading)
        m_token = stored;
    // Set before the migration steps, since from here on setToken() and eraseStored() may start
    // the write loop themselves. The backend must be decided by this point.
    m_loaded = true;
    m_loading = false;

    if (m_backend == Backend::keychain) {
        co_await adoptLeftoverFile();
        if (!self)
            co_return;
    }
    co_await migratePlainPreference();
    if (!self)
        co_return;
    if (m_pending && !m_writing)
        co_await pump();
    if (!self)
        co_return;
    // Completing may resume waiters that destroy this object, so the call goes through a local
    // copy, which shares its state with the member.
    SharedCompletion<bool> done = m_loadDone;
    done.complete(true);
}

QCoro::Task<> SecureTokenStore::adoptLeftoverFile()
{
    // A file exists only when an earlier start found no keyring; it is the newest value.
    if (!QFile::exists(filePath()))
        co_return;
    const QString leftover = readFile();
    if (!leftover.isEmpty() && !m_changedWhileLoading) {
        m_token = leftover;
        m_pending = leftover;
    }
    QPointer<SecureTokenStore> self(this);
    if (m_pending && !m_writing)
        co_await pump();
    if (!self)
        co_return;
    // The file goes only after a successful write; otherwise it stays as the one stored copy, to
    // be picked up at the next start.
    if (m_lastWriteOk)
        QFile::remove(filePath());
}

QCoro::Task<> SecureTokenStore::migratePlainPreference()
{
    QPointer<SpService> sp = fw::Container::instance().tryFind<SpService>();
    if (!sp || !sp->isInitialized() || !sp->containsKey(kPlainPreference))
        co_return;
    QString plain;
    try {
        plain = sp->getString(kPlainPreference);
    } catch (const std::exception &) {
        // Not text: nothing usable, but it must not stay either.
    }
    // The plain value is the last choice: it is taken only when neither the backend nor a leftover
    // file gave a token and none was set meanwhile.
    if (m_token.isEmpty() && !plain.isEmpty() && !m_changedWhileLoading) {
        m_token = plain;
        m_pending = plain;
    }
    QPointer<SecureTokenStore> self(this);
    if (m_pending && !m_writing)
        co_await pump();
    if (!self || !sp)
        co_return;
    // The plain copy goes once the protected one holds the token (or there was nothing to keep).
    if (m_lastWriteOk || plain.isEmpty()) {
        co_await sp->remove(kPlainPreference);
        LogUtils::printLog(kSecureTokenStoreTag, QStringLiteral("旧版会话令牌已迁移到受保护存储"));
    }
}

// Drains the pending slot, one write at a time. If "A" is being written when "B" and then "C" are
// set, the slot ends up holding "C", so the loop writes "C" next and "B" is skipped.
QCoro::Task<> SecureTokenStore::pump()
{
    if (m_writing)
        co_return;
    m_writing = true;
    // A settled completion cannot serve a new run, so each run gets a fresh one for flush() to
    // wait on.
    m_idle = SharedCompletion<bool>();
    QPointer<SecureTokenStore> self(this);
    while (m_pending) {
        // The slot is emptied before the wait, so a value set during the write shows up as new
        // work for the next round.
        QString value = *std::exchange(m_pending, std::nullopt);
        bool ok = co_await writeBackend(value);
        if (!self)
            co_return;
        m_lastWriteOk = ok;
        if (!ok)
            LogUtils::printLog(kSecureTokenStoreTag,
                m_backend == Backend::file
                    ? QStringLiteral("会话令牌写入受保护存储失败，本次运行只保存在内存中: ") + filePath()
                    : QStringLiteral("会话令牌写入受保护存储失败，本次运行只保存在内存中"),
                {}, LogLevel::error);
    }
    m_writing = false;
    SharedCompletion<bool> idle = m_idle;
    idle.complete(m_lastWriteOk);
}

QCoro::Task<bool> SecureTokenStore::writeBackend(QString token)
{
    if (m_backend == Backend::file)
        co_return writeFile(token);
    co_return co_await writeKeychain(std::move(token));
}

// Turns the keyring's callback into an awaitable answer. Reply and timer each hold a copy of the
// same completion, and whichever comes first decides the result.
QCoro::Task<fw::KeyringAnswer> SecureTokenStore::runJob(fw::KeyringModule::Operation operation, QString data)
{
    fw::KeyringModule *keyring = fw::KeyringModule::instance();
    if (!keyring) {
        fw::KeyringAnswer unreachable;
        unreachable.errorText = QStringLiteral("钥匙串模块未能加载，无法连接系统钥匙串");
        co_return unreachable;
    }
    SharedCompletion<fw::KeyringAnswer> done;
    // A late answer of an abandoned request finds it settled.
    keyring->ask(operation, kSecureTokenStoreService, kKey, data, this,
        [done](const fw::KeyringAnswer &answer) mutable { done.complete(answer); });
    fw::Clock::instance().singleShot(keychainTimeoutMs, this, [done]() mutable {
        fw::KeyringAnswer timedOut;
        timedOut.errorText = QStringLiteral("keychain did not answer in time");
        done.complete(std::move(timedOut));
    });
    auto answer = done.awaiter();
    fw::KeyringAnswer result = co_await answer;
    co_return result;
}

QCoro::Task<std::optional<QString>> SecureTokenStore::readKeychain()
{
    auto reading = runJob(fw::KeyringModule::Operation::read);
    const fw::KeyringAnswer result = co_await std::move(reading);
    if (result.status == fw::KeyringAnswer::Status::ok)
        co_return result.data;
    if (result.status == fw::KeyringAnswer::Status::notFound)
        co_return QString();
    LogUtils::printLog(
        kSecureTokenStoreTag, QStringLiteral("读取系统钥匙串失败: ") + result.errorText, {}, LogLevel::warn);
    co_return std::nullopt;
}

QCoro::Task<bool> SecureTokenStore::writeKeychain(QString token)
{
    if (token.isEmpty()) {
        auto removing = runJob(fw::KeyringModule::Operation::remove);
        const fw::KeyringAnswer result = co_await std::move(removing);
        // Not finding an entry counts as success, because the wanted state, no stored token,
        // already holds.
        co_return result.status != fw::KeyringAnswer::Status::failed;
    }
    auto writing = runJob(fw::KeyringModule::Operation::write, std::move(token));
    const fw::KeyringAnswer result = co_await std::move(writing);
    co_return result.status == fw::KeyringAnswer::Status::ok;
}

QString SecureTokenStore::readFile()
{
    // Only ever inside the data root: a relative name would read a file planted in the working folder.
    if (!QDir::isAbsolutePath(filePath()))
        return {};
    QFile file(filePath());
    if (!file.exists())
        return {};
    // Qt also reports the current user's own rights as the User flags, so they are masked out.
    // Mode 0600 leaves nothing and passes; 0644 leaves the group and other read bits and is
    // tightened before reading.
    if ((file.permissions() & ~kOwnerOnly & ~(QFile::ReadUser | QFile::WriteUser)) != 0)
        file.setPermissions(kOwnerOnly);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An empty or blank file reads as no token, which is what makes truncating a valid fallback
    // for deletion in writeFile().
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool SecureTokenStore::writeFile(const QString &token)
{
    const QString path = filePath();
    if (!QDir::isAbsolutePath(path))
        return false;
    if (token.isEmpty()) {
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        // Could not delete it: at least leave nothing readable behind.
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // Written beside and renamed over, so a crash never leaves half a token; created 0600 in one step.
    const QString temp = path + QStringLiteral(".tmp");
    // NewOnly refuses an existing file, so a temporary left by an interrupted write would block
    // every later one.
    QFile::remove(temp);
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    const QByteArray bytes = token.toUtf8();
    // A short write or a failed flush, as on a full disk, counts as failure and leaves the
    // previous file untouched.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses to
    // overwrite one.
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}
