/*
 * Holds the device identity, the session token and the signed-in user's record in memory and
 * mirrors them to two stores. The record is loaded once, in the constructor, while the token and
 * the identity are read on first request. Changes go to memory first and to the store afterwards,
 * mostly without waiting. A preferences store that is absent or not initialised is tolerated:
 * reads give empty values and writes are skipped.
 */
#include "global/user_manager.h"

#include "base/log_mask.h"
#include "base/model/api_response.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/secure_token_store.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/uuid_util.h"

#include <memory>

namespace {
const QString kUuid = QStringLiteral("uuid");
const QString kUserInfo = QStringLiteral("userInfo");

std::unique_ptr<UserManager> &userManagerSlot()
{
    static std::unique_ptr<UserManager> manager;
    return manager;
}

// A missing store, an uninitialised one and a failed read all look like an absent value, so
// callers need only test for empty.
QString readText(SpService *sp, const QString &key)
{
    if (!sp || !sp->isInitialized())
        return {};
    try {
        return sp->getString(key);
    } catch (const std::exception &) {
        return {};
    }
}
} // namespace

UserManager::UserManager() : userInfo(UserInfoBean{})
{
    userInfo.set(_getUserInfo());
}

UserManager &UserManager::instance()
{
    // The first call builds the manager and reads the stored record, so the preferences store must
    // be ready by then; a record stored earlier is not looked for again until `resetInstance`.
    if (!userManagerSlot())
        userManagerSlot().reset(new UserManager());
    return *userManagerSlot();
}

void UserManager::resetInstance()
{
    // References obtained from `instance()` dangle after this.
    userManagerSlot().reset();
}

SpService *UserManager::sp() const
{
    // Looked up on each call and not cached, so a store registered later is still found.
    return fw::Container::instance().tryFind<SpService>();
}

QString UserManager::getSessionToken()
{
    // Empty doubles as "not loaded yet": without a token, each call asks the secure store again.
    if (!m_sessionToken.isEmpty())
        return m_sessionToken;
    m_sessionToken = SecureTokenStore::instance().token();
    return m_sessionToken;
}

void UserManager::setSessionToken(std::optional<QString> token)
{
    // None becomes the empty string here, so both ways of forgetting the token reach the store
    // alike.
    m_sessionToken = token.value_or(QString());
    SecureTokenStore::instance().setToken(m_sessionToken);
}

QString UserManager::getUuid()
{
    // Tries memory, then the preferences, then makes a new one; the second test below also covers
    // a read that came back empty.
    if (m_uuid.isEmpty()) {
        m_uuid = readText(sp(), kUuid);
        LogUtils::printLog(QStringLiteral("getUuid"), QStringLiteral("当前用户的 uuid: ") + m_uuid,
                           QStringLiteral("read"));
    }
    if (m_uuid.isEmpty()) {
        m_uuid = UuidUtil::generateUuid();
        // Without a ready store the new identity lasts only as long as this instance.
        if (SpService *store = sp(); store && store->isInitialized())
            fw::fireAndForget(store->setString(kUuid, m_uuid), QStringLiteral("UserManager.getUuid"));
        LogUtils::printLog(QStringLiteral("getUuid"), QStringLiteral("重新生成uuid....") + m_uuid,
                           QStringLiteral("generate"));
    }
    return m_uuid;
}

QString UserManager::getUserid()
{
    const std::optional<QString> &id = userInfo.value().userId;
    // Only a missing id falls back; an id that is present but empty is returned as it is.
    return id ? *id : getUuid();
}

QString UserManager::getNickname() const
{
    return userInfo.value().nickname.value_or(QString());
}

QString UserManager::getAvatar() const
{
    return userInfo.value().avatar.value_or(QString());
}

QString UserManager::storedForm(const UserInfoBean &info)
{
    Json json = info.toJson();
    // Both writes of "userInfo" pass through this function, which keeps the token out of the
    // preferences whatever the record holds.
    json["sessionToken"] = nullptr; // the token rests only in the protected store
    return toQString(json.dump());
}

QCoro::Task<> UserManager::saveLoginUserInfo(std::optional<UserInfoBean> info)
{
    if (!info)
        co_return;
    // Published before the await, so readers see the new record while the write is pending, and
    // even when no store can take it.
    userInfo.set(*info);
    bool saved = false;
    if (SpService *store = sp(); store && store->isInitialized())
        saved = co_await store->setString(kUserInfo, storedForm(*info));
    LogUtils::printLog(QStringLiteral("save userInfo"), saved ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<> UserManager::updateLoginUserInfo(UserInfoBean info)
{
    userInfo.set(std::move(info));
    co_return;
}

QCoro::Task<> UserManager::updateUserInfoFromUserDto(std::optional<UserDto> dto)
{
    if (!dto)
        co_return;
    // A DTO without a token leaves the current one in force, whereas an empty one clears it.
    if (dto->sessionToken)
        setSessionToken(dto->sessionToken);
    UserInfoBean changes;
    // The token stays in the published record in memory; `storedForm` drops it on the way to the
    // store.
    changes.sessionToken = dto->sessionToken;
    changes.userId = dto->userId;
    changes.email = dto->email;
    changes.avatar = dto->avatar;
    changes.nickname = dto->nickname;
    changes.gender = dto->gender;
    changes.createdAt = dto->createdAt;
    changes.continuousLearning = dto->continuousLearning;
    changes.wxOpenid = dto->wxOpenid;
    changes.appleUid = dto->appleUid;
    changes.isWxBound = dto->isWxBound;
    changes.inviteCode = dto->inviteCode;
    UserInfoBean merged = userInfo.value().copyWith(changes);
    userInfo.set(merged);
    // Not awaited: the caller continues with the merged record already published, and a failed
    // write does not reach it.
    fw::fireAndForget(saveLoginUserInfo(merged), QStringLiteral("UserManager.updateUserInfoFromUserDto"));
}

QCoro::Task<> UserManager::signOut()
{
    if (SpService *store = sp(); store && store->isInitialized()) {
        // An earlier version kept the token here in plain text.
        fw::fireAndForget(store->remove(QStringLiteral("sessionToken")), QStringLiteral("UserManager.signOut"));
        fw::fireAndForget(store->remove(kUserInfo), QStringLiteral("UserManager.signOut"));
    }
    // Runs even when no store is ready, so the session ends in memory in any case. `m_uuid` is
    // left alone, and `getUserid` falls back to it from here on.
    userInfo.set(UserInfoBean{});
    setSessionToken(std::nullopt);
    co_return;
}

UserInfoBean UserManager::_getUserInfo()
{
    const QString tag = QStringLiteral("_getUserInfo");
    const QString raw = readText(sp(), kUserInfo);
    if (raw.isEmpty())
        return {};
    // The text null is valid JSON but holds no record, so it is turned away before parsing.
    if (raw == QLatin1String("null")) {
        LogUtils::printLog(tag, QStringLiteral("检测到异常数据 'null'，返回空用户信息"));
        return {};
    }
    try {
        LogUtils::printLog(tag, QStringLiteral("解析用户信息 JSON"));
        const Json json = Json::parse(raw.toStdString());
        UserInfoBean info = UserInfoBean::fromJson(json);
        if (info.sessionToken) {
            // An earlier version stored the token inside the record: keep it out of the table.
            info.sessionToken.reset();
            // Needs no `isInitialized` test: a non-empty `raw` can only have come from an
            // initialised store.
            if (SpService *store = sp())
                fw::fireAndForget(store->setString(kUserInfo, storedForm(info)), QStringLiteral("UserManager._getUserInfo"));
        }
        return info;
    } catch (...) {
        // Everything is caught because this runs in the constructor, where an escaping exception
        // would make `instance()` fail. The raw text may still contain a token, hence the masking
        // before it is logged.
        const std::exception_ptr error = std::current_exception();
        LogUtils::printErrorStack(QStringLiteral("解析用户信息失败: ") + envelopelog::errorText(error),
                                  envelopelog::stackOf(error), tag);
        LogUtils::printLog(tag, QStringLiteral("原始数据: ") + maskSecrets(raw), QStringLiteral("raw"));
        return {};
    }
}
