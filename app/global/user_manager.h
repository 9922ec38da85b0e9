#pragma once

#include "base/bean/user_dto.h"
#include "base/bean/user_info_bean.h"
#include "framework/observable.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class SpService;

/// Who uses this installation: the device identity ("uuid", made once), the session token (kept
/// by SecureTokenStore, never in the preferences table) and the signed-in user's record
/// ("userInfo", an observable screens rebuild from). Created on first use, after the preferences
/// store is registered; the in-memory values change before the store writes complete, so later
/// reads always see the new values. UI thread only.
class UserManager : public QObject {
    Q_OBJECT
public:
    static UserManager &instance();
    /// Drops the instance; the next `instance()` reads the stores again (tests, restarts).
    static void resetInstance();

    /// The token in memory, else the stored one (then kept); empty when none. Never fails.
    QString getSessionToken();
    /// None or empty forgets the token; the store write is not awaited.
    void setSessionToken(std::optional<QString> token);

    /// The device identity, made and stored on first need.
    QString getUuid();
    /// The signed-in user's id; the device identity when the record has none.
    QString getUserid();
    QString getNickname() const;
    QString getAvatar() const;

    /// Publishes the record and stores it under "userInfo" (without the token); none does nothing.
    QCoro::Task<> saveLoginUserInfo(std::optional<UserInfoBean> info);
    /// Publishes the record without storing it.
    QCoro::Task<> updateLoginUserInfo(UserInfoBean info);
    /// Takes over a renewed token and merges the DTO's fields (all but the phone) into the record.
    QCoro::Task<> updateUserInfoFromUserDto(std::optional<UserDto> dto);
    /// Forgets the token and the record; the device identity stays.
    QCoro::Task<> signOut();

    fw::Observable<UserInfoBean> userInfo;

private:
    UserManager();

    UserInfoBean _getUserInfo();
    SpService *sp() const;
    /// The JSON stored under "userInfo": the record with its token member null.
    static QString storedForm(const UserInfoBean &info);

    QString m_uuid;
    QString m_sessionToken;
};
