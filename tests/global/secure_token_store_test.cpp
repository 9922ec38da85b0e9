/*
 * Checks where the session token is kept across restarts, failed deletions and an unreachable
 * keyring. A token set through UserManager or the store is readable at once, while flush() waits
 * for the stored copy and reports whether that worked. The fixture keeps the token in a file; the
 * last two tests stop it and unset ZORVIK_TOKEN_STORE, so the store tries the keyring before it
 * falls back to the file. They set the variable again at the end, because the environment is
 * shared by the whole process.
 */
#include "session_fixture.h"

#include "framework/app_paths.h"
#include "support/missing_formats_module.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

constexpr QFile::Permissions kGroupOrOther
    = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Only the group and other bits are compared with zero. Qt may also report separate bits for the
// current user, so comparing the whole value with read and write for the owner could fail on a
// correct file.
void expectOwnerOnly(const QString &path)
{
    const QFile::Permissions perms = QFileInfo(path).permissions();
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner));
    EXPECT_TRUE(perms.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(perms.testFlag(QFile::ExeOwner));
    EXPECT_EQ(perms & kGroupOrOther, QFile::Permissions()) << "token file open to others";
}

} // namespace

using SecureTokenStoreTest = SessionTest;

TEST_F(SecureTokenStoreTest, PlainTokenOfAnEarlierVersionMovesIntoTheOwnerOnlyFile)
{
    runTask(sp().setString(QStringLiteral("sessionToken"), QStringLiteral("plain-token-abcdef123456")));
    restart();

    EXPECT_EQ(SecureTokenStore::instance().backend(), SecureTokenStore::Backend::file);
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("plain-token-abcdef123456"));
    EXPECT_FALSE(sp().containsKey(QStringLiteral("sessionToken")));
    EXPECT_EQ(tokenFileText(), QStringLiteral("plain-token-abcdef123456"));
    expectOwnerOnly(SecureTokenStore::filePath());

    // The second restart finds no plain entry any more, so the token can only have come from the
    // file.
    restart();
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("plain-token-abcdef123456"));
    EXPECT_FALSE(sp().containsKey(QStringLiteral("sessionToken")));
}

TEST_F(SecureTokenStoreTest, ProtectedTokenWinsOverALeftoverPlainOne)
{
    UserManager::instance().setSessionToken(QStringLiteral("protected-token-0001"));
    runTask(sp().setString(QStringLiteral("sessionToken"), QStringLiteral("stale-plain-token-02")));
    restart();
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("protected-token-0001"));
    EXPECT_FALSE(sp().containsKey(QStringLiteral("sessionToken")));
}

TEST_F(SecureTokenStoreTest, RewrittenTokenFileStaysOwnerOnlyEvenIfItWasWidened)
{
    UserManager::instance().setSessionToken(QStringLiteral("first-token-000000001"));
    // Waits until the file exists, so that there is something to widen on the next line.
    runTask(SecureTokenStore::instance().flush());
    // Mode 0604: others may read. The next write must bring the file back to 0600 instead of
    // keeping the mode it finds.
    QFile::setPermissions(SecureTokenStore::filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    UserManager::instance().setSessionToken(QStringLiteral("second-token-00000002"));
    EXPECT_TRUE(runTask(SecureTokenStore::instance().flush()));
    EXPECT_EQ(tokenFileText(), QStringLiteral("second-token-00000002"));
    expectOwnerOnly(SecureTokenStore::filePath());
    EXPECT_FALSE(QFile::exists(SecureTokenStore::filePath() + QStringLiteral(".tmp")));
}

TEST_F(SecureTokenStoreTest, ForgottenTokenReadsEmptyEvenWhenTheStoredCopyCannotBeDeleted)
{
    UserManager::instance().setSessionToken(QStringLiteral("doomed-token-00000001"));
    runTask(SecureTokenStore::instance().flush());
    // A non-empty folder in the file's place can be neither removed nor truncated.
    QFile::remove(SecureTokenStore::filePath());
    ASSERT_TRUE(QDir().mkpath(SecureTokenStore::filePath() + QStringLiteral("/blocker")));

    UserManager::instance().setSessionToken(std::nullopt);
    EXPECT_EQ(UserManager::instance().getSessionToken(), QString());
    // False, because the folder in the file's place cannot be deleted. The token is read again
    // afterwards, since a failed deletion must not bring it back.
    EXPECT_FALSE(runTask(SecureTokenStore::instance().flush()));
    EXPECT_EQ(UserManager::instance().getSessionToken(), QString());
    QDir(SecureTokenStore::filePath()).removeRecursively();
}

TEST_F(SecureTokenStoreTest, WithoutAReachableKeyringItFallsBackToTheFileInTime)
{
    stop();
    qunsetenv("ZORVIK_TOKEN_STORE"); // the test main points the session bus nowhere
    auto store = std::make_unique<SpService>();
    runTask(store->init());
    fw::Container::instance().put<SpService>(std::move(store));

    QElapsedTimer elapsed;
    elapsed.start();
    // A QCoro task starts running when it is called, so this load is already under way when the
    // second one begins.
    QCoro::Task<> first = SecureTokenStore::instance().load();
    runTask(SecureTokenStore::instance().load(), 8000); // a second caller waits for the same answer
    EXPECT_TRUE(SecureTokenStore::instance().isLoaded());
    runTask(std::move(first), 8000);
    // Covers both loads together. The 8000 above only stops a hanging test; this is the limit that
    // matters.
    EXPECT_LT(elapsed.elapsed(), 4000);
    EXPECT_EQ(SecureTokenStore::instance().backend(), SecureTokenStore::Backend::file);

    SecureTokenStore::instance().setToken(QStringLiteral("fallback-token-000001"));
    EXPECT_TRUE(runTask(SecureTokenStore::instance().flush()));
    EXPECT_EQ(tokenFileText(), QStringLiteral("fallback-token-000001"));
    qputenv("ZORVIK_TOKEN_STORE", "file");
}

TEST_F(SecureTokenStoreTest, WithoutTheKeyringModuleNoKeyringAnswersAndTheFileKeepsTheToken)
{
    stop();
    qunsetenv("ZORVIK_TOKEN_STORE");
    // The guard has to live through the load below, since the module counts as missing only while
    // it exists.
    testsupport::MissingKeyringModule missing;
    LogCapture log(QStringLiteral("SecureTokenStore"));
    auto store = std::make_unique<SpService>();
    runTask(store->init());
    fw::Container::instance().put<SpService>(std::move(store));

    QElapsedTimer elapsed;
    elapsed.start();
    runTask(SecureTokenStore::instance().load(), 8000);
    // Tighter than the 4000 of the test before: a missing module is known at once, whereas an
    // unreachable bus may take time to give up.
    EXPECT_LT(elapsed.elapsed(), 1000) << "no keyring time-out to wait for";
    EXPECT_EQ(SecureTokenStore::instance().backend(), SecureTokenStore::Backend::file);
    EXPECT_EQ(log.countContaining(QStringLiteral("读取系统钥匙串失败: 钥匙串模块未能加载")), 1)
        << log.messages().join(u'\n').toStdString();

    SecureTokenStore::instance().setToken(QStringLiteral("no-module-token-000001"));
    EXPECT_TRUE(runTask(SecureTokenStore::instance().flush()));
    EXPECT_EQ(tokenFileText(), QStringLiteral("no-module-token-000001"));
    expectOwnerOnly(SecureTokenStore::filePath());
    qputenv("ZORVIK_TOKEN_STORE", "file");
}
