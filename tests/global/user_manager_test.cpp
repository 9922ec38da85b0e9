/*
 * Checks how `UserManager` keeps three things apart: the device UUID and the user record in the
 * preferences, and the session token in `SecureTokenStore`. The tests change state through the
 * manager and then compare what it holds in memory with the raw preference text and the token
 * file. A restart or `resetInstance` forces a new instance to load what was stored, which shows
 * that a value was really saved and not just remembered. Writes can finish later than the call
 * that caused them, so tests run the task, spin events or flush the token store before they look.
 */
#include "session_fixture.h"

#include "base/json.h"
#include "utils/uuid_util.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Lowercase hex in groups of 8-4-4-4-12; version and variant are left to `isVersion4`.
const QRegularExpression kUuidForm(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

// Index 14 opens the third group (8+1+4+1) and holds the version digit; index 19 opens the fourth
// (14+4+1) and holds the variant, one of 8, 9, a or b. The form is matched first because `at`
// needs an index inside the string.
bool isVersion4(const QString &id)
{
    return kUuidForm.match(id).hasMatch() && id.at(14) == QLatin1Char('4') &&
           QStringLiteral("89ab").contains(id.at(19));
}

// Parses the raw preference text instead of asking `UserManager`, so the checks see what was
// written and not what is held in memory.
Json storedUserInfo(SpService &sp)
{
    return Json::parse(sp.getString(QStringLiteral("userInfo")).toStdString());
}

} // namespace

TEST(UuidUtilTest, EveryIdentityIsARandomVersion4Uuid)
{
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString id = UuidUtil::generateUuid();
        ASSERT_TRUE(isVersion4(id)) << id.toStdString();
        seen.insert(id);
    }
    // A set drops duplicates, so a single repeated id would leave 499.
    EXPECT_EQ(seen.size(), 500);
}

using UserManagerTest = SessionTest;

// The log tells the two paths apart: one line is written when an identity is generated, another
// when a stored one is loaded. After the restart only the second may appear.
TEST_F(UserManagerTest, DeviceIdentityIsMadeOnceAndKeptAcrossARestart)
{
    LogCapture log;
    const QString first = UserManager::instance().getUuid();
    EXPECT_TRUE(isVersion4(first)) << first.toStdString();
    EXPECT_EQ(UserManager::instance().getUuid(), first);
    EXPECT_EQ(sp().getString(QStringLiteral("uuid")), first);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("重新生成uuid....") + first), 1);

    restart();
    // Drops the lines from before the restart, so the counts below concern the new instance alone.
    log.clear();
    EXPECT_EQ(UserManager::instance().getUuid(), first);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("当前用户的 uuid: ") + first), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("重新生成uuid")), 0);
}

// An unset id and an empty id are different states: only the unset one falls back to the device
// UUID, while an empty string is returned as it is.
TEST_F(UserManagerTest, UseridIsTheRecordsIdElseTheDeviceIdentity)
{
    struct Case {
        const char *name;
        std::optional<QString> userId;
        bool expectUuid;
    };
    const Case cases[] = {
        {"signed out", std::nullopt, true},
        {"signed in", QStringLiteral("u1"), false},
        {"empty id stays empty", QString(), false},
    };
    UserManager &manager = UserManager::instance();
    for (const Case &c : cases) {
        runTask(manager.updateLoginUserInfo(UserInfoBean{.userId = c.userId}));
        // The id is dereferenced only in rows with `expectUuid` false, and those rows hold a
        // value.
        const QString expected = c.expectUuid ? manager.getUuid() : *c.userId;
        EXPECT_EQ(manager.getUserid(), expected) << c.name;
    }
}

// A damaged record is given up as a whole: the row with `gender` as text has a readable `userId`
// of `u7`, yet an empty record is expected.
TEST_F(UserManagerTest, StoredRecordIsReadBackAndDamagedOnesGiveAnEmptyRecord)
{
    const QString token = QStringLiteral("abcd1234efgh5678ijkl");
    struct Case {
        const char *name;
        QString stored;
        UserInfoBean expected;
        QString logPrefix; ///< empty: no failure line expected
    };
    // The "not JSON" row joins to `{"sessionToken":"abcd1234efgh5678ijkl","userId":` and breaks
    // off there, so the text that fails to parse carries a token that the log must not repeat.
    const QList<Case> cases = {
        {"a record", QStringLiteral(R"({"userId":"u7","nickname":"小明"})"),
         UserInfoBean{.userId = QStringLiteral("u7"), .nickname = QStringLiteral("小明")}, {}},
        {"the text null", QStringLiteral("null"), UserInfoBean{}, QStringLiteral("检测到异常数据 'null'，返回空用户信息")},
        {"not JSON", QStringLiteral(R"({"sessionToken":")") + token + QStringLiteral(R"(","userId":)"), UserInfoBean{},
         QStringLiteral("解析用户信息失败: ")},
        {"gender as text", QStringLiteral(R"({"userId":"u7","gender":"1"})"), UserInfoBean{},
         QStringLiteral("解析用户信息失败: ")},
    };
    for (const Case &c : cases) {
        runTask(sp().setString(QStringLiteral("userInfo"), c.stored));
        UserManager::resetInstance();
        // Capturing starts after the reset and before `instance()` is called again, so it catches
        // what the new instance logs while loading.
        LogCapture log;
        EXPECT_EQ(UserManager::instance().userInfo.value(), c.expected) << c.name;
        if (!c.logPrefix.isEmpty())
            EXPECT_EQ(log.countStartingWith(c.logPrefix), 1) << c.name;
        for (const LogCapture::Line &line : log.lines)
            EXPECT_FALSE(line.message.contains(token)) << c.name << ": " << line.message.toStdString();
        // Parse failures also log the raw data, which is why the token check above runs over all
        // captured lines and not just the failure message.
        if (c.logPrefix.startsWith(QStringLiteral("解析用户信息失败")))
            EXPECT_EQ(log.countStartingWith(QStringLiteral("原始数据: ")), 1) << c.name;
    }
}

// Fields the DTO leaves unset keep their old values, here nickname, gender and token. The phone is
// the exception: it is set to `999` in the DTO and still has to stay `13800000000`.
TEST_F(UserManagerTest, DtoMergeKeepsWhatTheDtoLeavesOut)
{
    UserManager &manager = UserManager::instance();
    manager.setSessionToken(QStringLiteral("token-old-0123456789"));
    runTask(manager.saveLoginUserInfo(UserInfoBean{.userId = QStringLiteral("u1"),
                                                   .nickname = QStringLiteral("老王"),
                                                   .phone = QStringLiteral("13800000000"),
                                                   .gender = 1}));

    runTask(manager.updateUserInfoFromUserDto(UserDto{.email = QStringLiteral("a@b.cn"), .phone = QStringLiteral("999")}));
    testsupport::spinEvents(0);
    const UserInfoBean merged = manager.userInfo.value();
    EXPECT_EQ(merged.nickname, QStringLiteral("老王"));
    EXPECT_EQ(merged.email, QStringLiteral("a@b.cn"));
    EXPECT_EQ(merged.phone, QStringLiteral("13800000000")) << "the phone is never taken from the DTO";
    EXPECT_EQ(merged.gender, 1);
    EXPECT_EQ(manager.getSessionToken(), QStringLiteral("token-old-0123456789"));
    EXPECT_EQ(storedUserInfo(sp())["email"], "a@b.cn");

    // This DTO carries nothing but a token, which must go to the token store and leave the stored
    // record without it.
    runTask(manager.updateUserInfoFromUserDto(UserDto{.sessionToken = QStringLiteral("token-new-9876543210")}));
    testsupport::spinEvents(0);
    EXPECT_EQ(manager.getSessionToken(), QStringLiteral("token-new-9876543210"));
    // The token file is written separately from the call that sets the token, so the flush has to
    // finish before the file is read.
    runTask(SecureTokenStore::instance().flush());
    EXPECT_EQ(tokenFileText(), QStringLiteral("token-new-9876543210"));
    const Json stored = storedUserInfo(sp());
    // Two separate demands: the key stays in the stored record, and its value is null.
    EXPECT_TRUE(stored.contains("sessionToken"));
    EXPECT_TRUE(stored["sessionToken"].is_null());
    EXPECT_FALSE(sp().getString(QStringLiteral("userInfo")).contains(QStringLiteral("token-new")));
}

// Token and record are saved by separate calls into separate stores, and both must come back; the
// preferences must not hold a `sessionToken` key of their own.
TEST_F(UserManagerTest, SignedInSessionSurvivesARestart)
{
    UserManager::instance().setSessionToken(QStringLiteral("session-abcdefghijkl"));
    runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{.userId = QStringLiteral("u9")}));
    restart();
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("session-abcdefghijkl"));
    EXPECT_EQ(UserManager::instance().getUserid(), QStringLiteral("u9"));
    EXPECT_FALSE(sp().containsKey(QStringLiteral("sessionToken")));
}

// The UUID belongs to the device and not to the user, so it outlives the sign-out. Record and
// token must go from memory and from storage, and the token file is expected to be removed, not
// left empty.
TEST_F(UserManagerTest, SignOutKeepsTheDeviceIdentityAndForgetsTheRest)
{
    UserManager &manager = UserManager::instance();
    const QString uuid = manager.getUuid();
    manager.setSessionToken(QStringLiteral("session-abcdefghijkl"));
    runTask(manager.saveLoginUserInfo(UserInfoBean{.userId = QStringLiteral("u1")}));

    runTask(manager.signOut());
    testsupport::spinEvents(0);
    EXPECT_EQ(manager.getSessionToken(), QString());
    EXPECT_EQ(manager.userInfo.value(), UserInfoBean{});
    EXPECT_TRUE(sp().containsKey(QStringLiteral("uuid")));
    EXPECT_FALSE(sp().containsKey(QStringLiteral("userInfo")));
    EXPECT_FALSE(sp().containsKey(QStringLiteral("sessionToken")));
    runTask(SecureTokenStore::instance().flush());
    EXPECT_FALSE(QFile::exists(SecureTokenStore::filePath()));

    // Loading anew shows that the sign-out reached storage; a value cleared only in memory would
    // come back here.
    restart();
    EXPECT_EQ(UserManager::instance().getSessionToken(), QString());
    EXPECT_EQ(UserManager::instance().getUuid(), uuid);
}

TEST_F(UserManagerTest, TokenNeverRestsInTheUserRecord)
{
    const QString token = QStringLiteral("secret-token-1234567890");
    runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{.sessionToken = token, .userId = QStringLiteral("u1")}));
    EXPECT_FALSE(sp().getString(QStringLiteral("userInfo")).contains(token));
    EXPECT_TRUE(storedUserInfo(sp())["sessionToken"].is_null());

    // A record written by an earlier version with the token inside is cleaned on the next start.
    Json old = UserInfoBean{.sessionToken = token, .userId = QStringLiteral("u1")}.toJson();
    // Written straight to the preferences, because `saveLoginUserInfo` would strip the token and
    // the old form could not be reproduced.
    runTask(sp().setString(QStringLiteral("userInfo"), toQString(old.dump())));
    UserManager::resetInstance();
    EXPECT_EQ(UserManager::instance().getUserid(), QStringLiteral("u1"));
    EXPECT_FALSE(UserManager::instance().userInfo.value().sessionToken.has_value());
    // The record in memory is already free of the token; the stored text is compared after a round
    // of events, which gives the rewrite time to happen.
    testsupport::spinEvents(0);
    EXPECT_FALSE(sp().getString(QStringLiteral("userInfo")).contains(token));
}
