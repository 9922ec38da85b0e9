#pragma once

#include "base/bean/user_info_bean.h"
#include "base/http_response.h"
#include "base/json.h"
#include "base/model/api_response.h"
#include "modules/mine/models/user_gender.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The user-info endpoints of the signed-in user. Checks no code, shows nothing: the callers do.
class MineApi {
public:
    using UserAnswer = HttpResponse<ApiResponse<UserInfoBean>>;
    using HintAnswer = HttpResponse<ApiResponse<Json>>;

    explicit MineApi(HttpUtils &http);

    /// GET "/api/auth/userInfo".
    QCoro::Task<UserAnswer> queryUserInfo();
    /// POST "/api/auth/updateInfo".
    QCoro::Task<HintAnswer> updateUserInfo(std::optional<QString> avatar, std::optional<UserGender> gender,
                                           QString nickname, std::optional<QString> phone = std::nullopt);
    /// POST "/api/auth/changeEmail".
    QCoro::Task<HintAnswer> changeEmail(QString code, QString newEmail, std::optional<QString> newPassword,
                                        std::optional<QString> password);
    /// POST "/api/auth/bindInviteCode".
    QCoro::Task<HintAnswer> bindInviteCode(QString inviteCode);

    /// "avatar" and "phone" only with text, "nickname" always, "gender" (the index) when given.
    static Json updateUserInfoBody(const std::optional<QString> &avatar, const std::optional<UserGender> &gender,
                                   const QString &nickname, const std::optional<QString> &phone);
    /// "newEmail", "code" (a number), then the passwords that carry text.
    static Json changeEmailBody(const QString &code, const QString &newEmail, const std::optional<QString> &newPassword,
                                const std::optional<QString> &password);
    static Json bindInviteCodeBody(const QString &inviteCode);

private:
    HttpUtils &m_http;
};
