// A data root that cannot be created: nothing is read or written outside it.
#include "framework/app_paths.h"
#include "global/secure_token_store.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// ASSERT_TRUE returns only from this helper, so a failed open marks the test as failed but the
// caller carries on. The destructor of the QFile closes it, and later readers see all the bytes.
void writeDataRootFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with non-empty expected bytes also
// catches a file that has gone missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// ZORVIK_HOME below a regular file, and a working folder holding a planted "session-token".
class BlockedRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString base = testenv::freshZorvikHome();
        blocker = base + QStringLiteral("/blocker");
        writeDataRootFile(blocker, "plain file");
        // No folder can be made below a regular file, whatever rights the user has, so this root
        // fails even when the tests run as root.
        qputenv("ZORVIK_HOME", (blocker + QStringLiteral("/home")).toUtf8());
        qputenv("ZORVIK_TOKEN_STORE", "file");
        previousCwd = QDir::currentPath();
        ASSERT_TRUE(cwd.isValid());
        QDir::setCurrent(cwd.path());
        writeDataRootFile(cwd.filePath(QStringLiteral("session-token")), "planted-session");
        // Reset last, so the instance a test asks for next starts with the environment and working
        // folder set above.
        SecureTokenStore::resetInstance();
    }
    void TearDown() override
    {
        SecureTokenStore::resetInstance();
        // The working folder has to be left before the cwd member is destroyed, because its
        // destructor deletes that folder.
        QDir::setCurrent(previousCwd);
        qunsetenv("ZORVIK_TOKEN_STORE");
        testenv::freshZorvikHome();
    }

    QString blocker;
    QString previousCwd;
    QTemporaryDir cwd;
};

} // namespace

TEST_F(BlockedRoot, FoldersStayInsideTheRootEvenWhenTheyCannotBeMade)
{
    const QString root = fw::AppPaths::root();
    EXPECT_EQ(root, blocker + QStringLiteral("/home"));
    for (const QString &dir : { fw::AppPaths::supportDir(), fw::AppPaths::documentsDir(), fw::AppPaths::tempDir() }) {
        SCOPED_TRACE(dir.toStdString());
        EXPECT_TRUE(QDir::isAbsolutePath(dir));
        // The added slash rejects a mere sibling: "/home2/x" starts with "/home" but not with
        // "/home/".
        EXPECT_TRUE(dir.startsWith(root + QLatin1Char('/')));
        EXPECT_FALSE(QFileInfo(dir).exists());
    }
    EXPECT_EQ(readFile(blocker), QByteArray("plain file"));
}

TEST_F(BlockedRoot, PreferencesRunFromMemoryAndNothingLandsAtTheFilesystemRoot)
{
    // An empty data folder joined with "/prefs.sqlite" would give this path. Its earlier state is
    // kept, so a file already on the machine does not fail the test.
    const bool strayBefore = QFileInfo::exists(QStringLiteral("/prefs.sqlite"));
    LogCapture log;
    SpService sp;
    EXPECT_TRUE(sp.filePath().startsWith(fw::AppPaths::root() + QLatin1Char('/'))) << sp.filePath().toStdString();
    runTask(sp.init());
    EXPECT_TRUE(sp.isInitialized());
    EXPECT_FALSE(sp.isPersistent());
    // False says the value did not reach disk; the next line shows it can still be read in this
    // run.
    EXPECT_FALSE(runTask(sp.setString(QStringLiteral("k"), QStringLiteral("v"))));
    EXPECT_EQ(sp.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(log.countContaining(QStringLiteral("本次运行只保存在内存中")), 1);
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/prefs.sqlite")), strayBefore);
    EXPECT_FALSE(QFileInfo::exists(cwd.filePath(QStringLiteral("prefs.sqlite"))));
    sp.close();
}

TEST_F(BlockedRoot, TokenStoreNeitherReadsNorWritesTheWorkingFolder)
{
    SecureTokenStore &store = SecureTokenStore::instance();
    EXPECT_TRUE(QDir::isAbsolutePath(SecureTokenStore::filePath()));
    EXPECT_TRUE(SecureTokenStore::filePath().startsWith(fw::AppPaths::root() + QLatin1Char('/')));
    runTask(store.load());
    // The planted file is not the session.
    EXPECT_TRUE(store.token().isEmpty());

    LogCapture log;
    store.setToken(QStringLiteral("fresh-session-token-0123456789"));
    EXPECT_FALSE(runTask(store.flush()));
    EXPECT_EQ(store.token(), QStringLiteral("fresh-session-token-0123456789"));
    EXPECT_EQ(log.countContaining(QStringLiteral("本次运行只保存在内存中")), 1);
    EXPECT_EQ(readFile(cwd.filePath(QStringLiteral("session-token"))), QByteArray("planted-session"));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also
    // show up.
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{ QStringLiteral("session-token") });
}
