#pragma once

#include "base/api/login_type.h"
#include "base/bean/user_info_bean.h"
#include "base/http_response.h"
#include "base/json.h"
#include "base/model/api_response.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// What a registration sends; the optional fields only reach the body when they carry text.
struct RegisterRequest {
    QString nickname;
    QString email;
    QString password;
    QString inviteCode;
    std::optional<QString> inviteMakeUpDate;
    std::optional<QString> inviteMakeUpChallengeId;
    std::optional<QString> avatar;
    QString code;
};

/// The account endpoints used before a user is signed in. Keeps nothing but the shared client;
/// base URL, headers, retries and the forced sign-out are HttpUtils's. Catches nothing: a body of
/// the wrong shape makes the call throw, a transport failure completes without envelope.
class LoginApi {
public:
    using UserAnswer = HttpResponse<ApiResponse<UserInfoBean>>;
    using HintAnswer = HttpResponse<ApiResponse<Json>>;

    explicit LoginApi(HttpUtils &http);

    /// POST "/api/auth/login".
    QCoro::Task<UserAnswer> login(LoginType type, QString email, QString password);
    /// POST "/api/auth/register".
    QCoro::Task<UserAnswer> registerUser(RegisterRequest request);
    /// POST "/api/auth/sendCode": the server mails a code to `email`.
    QCoro::Task<HintAnswer> sendCode(QString email);
    /// POST "/api/auth/modifyPassword".
    QCoro::Task<HintAnswer> modifyPassword(QString code, QString email, QString password);

    // The bodies, keys in the order the server documents them.
    static Json loginBody(LoginType type, const QString &email, const QString &password);
    static Json registerBody(const RegisterRequest &request);
    static Json sendCodeBody(const QString &email);
    static Json modifyPasswordBody(const QString &code, const QString &email, const QString &password);

    /// The code as a decimal number: 0 when it is not an integer or does not fit 64 bits.
    static qint64 codeNumber(const QString &code);

private:
    HttpUtils &m_http;
};
