/*
 * Builds the JSON bodies for sign-in, registration, code mailing and password change, and posts
 * each to its endpoint. The four calls share one pattern: a static builder makes the body, a model
 * factory is set as decoder, and the client's response is returned unchanged. Sign-in and
 * registration use the user decoder, the other two the hint decoder. The builders touch no object
 * state, so they work without a client.
 */
#include "base/api/login_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"

namespace {

// Blank text counts as none: "  " fails the test. Trimming serves the test only; the callers send
// the value as it was given.
bool loginApiHasText(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty();
}

} // namespace

LoginApi::LoginApi(HttpUtils &http) : m_http(http) {}

Json LoginApi::loginBody(LoginType type, const QString &email, const QString &password)
{
    Json body = Json::object();
    body["loginType"] = toStdString(loginTypeName(type));
    body["email"] = toStdString(email);
    body["password"] = toStdString(password);
    return body;
}

Json LoginApi::registerBody(const RegisterRequest &r)
{
    Json body = Json::object();
    body["nickname"] = toStdString(r.nickname);
    body["email"] = toStdString(r.email);
    body["password"] = toStdString(r.password);
    body["registerType"] = "email";
    // Sent as an explicit JSON null, so the key is present in the body, unlike the optional keys
    // below, which are left out altogether.
    body["userIdentifier"] = nullptr;
    body["gender"] = 0;
    // The trimmed copy only decides whether the key is sent. A code " AB " goes out with its
    // spaces, and one of spaces alone is dropped.
    if (!r.inviteCode.trimmed().isEmpty())
        body["inviteCode"] = toStdString(r.inviteCode);
    if (loginApiHasText(r.inviteMakeUpDate))
        body["inviteMakeUpDate"] = toStdString(*r.inviteMakeUpDate);
    if (loginApiHasText(r.inviteMakeUpChallengeId))
        body["inviteMakeUpChallengeId"] = toStdString(*r.inviteMakeUpChallengeId);
    // The avatar is a URL from our own upload: not trimmed.
    if (r.avatar && !r.avatar->isEmpty())
        body["avatar"] = toStdString(*r.avatar);
    // Text here; the password reset sends the code as a number.
    if (!r.code.isEmpty())
        body["code"] = toStdString(r.code);
    return body;
}

Json LoginApi::sendCodeBody(const QString &email)
{
    Json body = Json::object();
    body["email"] = toStdString(email);
    return body;
}

Json LoginApi::modifyPasswordBody(const QString &code, const QString &email, const QString &password)
{
    Json body = Json::object();
    body["email"] = toStdString(email);
    body["password"] = toStdString(password);
    // The number form drops leading zeros: "012345" is sent as 12345. Text such as "12a" is sent
    // as 0 rather than stopping the request.
    body["code"] = codeNumber(code);
    return body;
}

qint64 LoginApi::codeNumber(const QString &code)
{
    bool ok = false;
    // The base is fixed at 10, so a leading zero is not taken as a sign of octal.
    const qint64 value = code.toLongLong(&ok, 10);
    return ok ? value : 0;
}

QCoro::Task<LoginApi::UserAnswer> LoginApi::login(LoginType type, QString email, QString password)
{
    PostArgs<ApiResponse<UserInfoBean>> args;
    args.decoder = &UserModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/login");
    Json body = loginBody(type, email, password);
    // The body and the arguments are moved into the request and must not be read after this line.
    auto response = co_await m_http.post(path, std::move(body), std::move(args));
    co_return response;
}

QCoro::Task<LoginApi::UserAnswer> LoginApi::registerUser(RegisterRequest request)
{
    PostArgs<ApiResponse<UserInfoBean>> args;
    args.decoder = &UserModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/register");
    Json body = registerBody(request);
    auto response = co_await m_http.post(path, std::move(body), std::move(args));
    co_return response;
}

QCoro::Task<LoginApi::HintAnswer> LoginApi::sendCode(QString email)
{
    PostArgs<ApiResponse<Json>> args;
    // The hint decoder keeps "data" as raw JSON, so a caller judges the outcome by the envelope's
    // code and message.
    args.decoder = &HintModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/sendCode");
    Json body = sendCodeBody(email);
    auto response = co_await m_http.post(path, std::move(body), std::move(args));
    co_return response;
}

QCoro::Task<LoginApi::HintAnswer> LoginApi::modifyPassword(QString code, QString email, QString password)
{
    PostArgs<ApiResponse<Json>> args;
    args.decoder = &HintModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/modifyPassword");
    Json body = modifyPasswordBody(code, email, password);
    auto response = co_await m_http.post(path, std::move(body), std::move(args));
    co_return response;
}
