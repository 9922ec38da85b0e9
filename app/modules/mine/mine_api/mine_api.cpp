/*
 * Builds and sends the user-info requests through a shared HttpUtils. Calls set a decoder on their
 * args, await the request and return the response as it came, so judging status and success is
 * left to the caller. The JSON bodies come from static builders that touch no network. The POST
 * coroutines take their parameters by value because these must live through the suspension; m_http
 * is a reference and has to outlive any call in flight.
 */
#include "modules/mine/mine_api/mine_api.h"

#include "base/api/login_api.h"
#include "base/api/model_factories.h"
#include "base/http_utils.h"

namespace {
// An absent value and an empty one count alike, so an empty string leaves its key out of the body
// and never reaches the server as a blank.
bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}
} // namespace

MineApi::MineApi(HttpUtils &http) : m_http(http) {}

Json MineApi::updateUserInfoBody(const std::optional<QString> &avatar, const std::optional<UserGender> &gender,
                                 const QString &nickname, const std::optional<QString> &phone)
{
    Json body = Json::object();
    if (hasText(avatar))
        body["avatar"] = toStdString(*avatar);
    // Sent even when empty, unlike the avatar and the phone.
    body["nickname"] = toStdString(nickname);
    if (hasText(phone))
        body["phone"] = toStdString(*phone);
    // Tested for presence only, so a gender whose index is 0 is still sent.
    if (gender)
        body["gender"] = userGenderIndex(*gender);
    return body;
}

Json MineApi::changeEmailBody(const QString &code, const QString &newEmail, const std::optional<QString> &newPassword,
                              const std::optional<QString> &password)
{
    Json body = Json::object();
    body["newEmail"] = toStdString(newEmail);
    // Trimmed before the conversion, so blanks pasted around the digits do not matter.
    body["code"] = LoginApi::codeNumber(code.trimmed());
    if (hasText(password))
        body["password"] = toStdString(*password);
    if (hasText(newPassword))
        body["newPassword"] = toStdString(*newPassword);
    return body;
}

Json MineApi::bindInviteCodeBody(const QString &inviteCode)
{
    Json body = Json::object();
    // A code made only of blanks goes out as an empty string; nothing here rejects it.
    body["inviteCode"] = toStdString(inviteCode.trimmed());
    return body;
}

QCoro::Task<MineApi::UserAnswer> MineApi::queryUserInfo()
{
    GetArgs<ApiResponse<UserInfoBean>> args;
    args.decoder = &UserModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/userInfo");
    auto response = co_await m_http.get(path, std::move(args));
    co_return response;
}

QCoro::Task<MineApi::HintAnswer> MineApi::updateUserInfo(std::optional<QString> avatar, std::optional<UserGender> gender,
                                                         QString nickname, std::optional<QString> phone)
{
    PostArgs<ApiResponse<Json>> args;
    args.decoder = &HintModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/updateInfo");
    Json body = updateUserInfoBody(avatar, gender, nickname, phone);
    auto response = co_await m_http.post(path, std::move(body), std::move(args));
    co_return response;
}

QCoro::Task<MineApi::HintAnswer> MineApi::changeEmail(QString code, QString newEmail, std::optional<QString> newPassword,
                                                      std::optional<QString> password)
{
    PostArgs<ApiResponse<Json>> args;
    args.decoder = &HintModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/changeEmail");
    Json body = changeEmailBody(code, newEmail, newPassword, password);
    auto response = co_await m_http.post(path, std::move(body), std::move(args));
    co_return response;
}

QCoro::Task<MineApi::HintAnswer> MineApi::bindInviteCode(QString inviteCode)
{
    PostArgs<ApiResponse<Json>> args;
    args.decoder = &HintModelFactory::fromJson;
    const QString path = QStringLiteral("/api/auth/bindInviteCode");
    Json body = bindInviteCodeBody(inviteCode);
    auto response = co_await m_http.post(path, std::move(body), std::move(args));
    co_return response;
}
