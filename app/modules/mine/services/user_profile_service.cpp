/*
 * Builds the profile from the record UserManager holds, gets the learning statistics through a
 * replaceable source, lists the tiles and sends profile changes to the server. When reading,
 * failed statistics turn into zeros and the profile is still returned. When saving, the server is
 * asked first, and the stored record changes only after the answer has passed the checks. Failures
 * while reading or updating are logged and come back as none, zeros or false.
 */
#include "modules/mine/services/user_profile_service.h"

#include "base/http_utils.h"
#include "design/palette.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "modules/mine/services/profile_tile_palette.h"
#include "utils/log_utils.h"

#include <exception>

namespace {

const QString kUserProfileServiceTag = QStringLiteral("UserProfileService");

bool signedIn()
{
    AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

} // namespace

UserProfileService::UserProfileService() : m_api(HttpUtils::instance()) {}

UserProfileService &UserProfileService::instance()
{
    static UserProfileService service;
    return service;
}

QCoro::Task<std::optional<UserProfile>> UserProfileService::getUserProfile(bool skipStatistics)
{
    std::optional<UserProfile> result;
    try {
        if (!signedIn())
            co_return std::nullopt;
        // A copy of the record, so the profile is built from one state even if the stored record
        // changes while the statistics are awaited.
        const UserInfoBean user = UserManager::instance().userInfo.value();
        if (!user.userId || user.userId->isEmpty())
            co_return std::nullopt;
        LearningStatistics statistics;
        if (!skipStatistics)
            statistics = co_await getLearningStatistics();
        result = UserProfile::fromUserInfo(user, statistics);
    } catch (...) {
        LogUtils::printLog(kUserProfileServiceTag,
            QStringLiteral("获取用户资料失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("getUserProfile"), LogLevel::error);
        result.reset();
    }
    co_return result;
}

QCoro::Task<LearningStatistics> UserProfileService::getLearningStatistics()
{
    LearningStatistics out;
    try {
        // With no source set, or a source that answers none, `out` goes back as it was created.
        if (m_statistics) {
            const std::optional<LearningStatisticsDto> dto = co_await m_statistics();
            if (dto) {
                out.wordsLearned = dto->totalLearnedWords;
                out.wordsToReview = dto->totalReviewWords;
                out.consecutiveDays = dto->continuousLearningDays;
            }
        }
    } catch (...) {
        // The failure ends here, which is why getUserProfile still gets a value and can build the
        // profile.
        const QString text = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("获取学习统计失败: ") + text, text, kUserProfileServiceTag);
        out = {};
    }
    co_return out;
}

QList<FeatureService> UserProfileService::getFeatureServices() const
{
    // Ids and icon names are plain ASCII, but the titles hold Chinese text and need fromUtf8;
    // fromLatin1 would turn each of their bytes into a character of its own.
    auto tile = [](const char *id, const char *title, const char *icon, QRgb rgb) {
        return FeatureService{QString::fromLatin1(id), QString::fromUtf8(title), QString::fromLatin1(icon),
                              QColor::fromRgb(rgb), std::nullopt, false};
    };
    return {
        tile("study_record", "学习记录", "history", Palette::blue500),
        tile("study_settings", "学习设置", "settings", Palette::green500),
        tile("favorite_words", "收藏单词", "favorite", Palette::pink500),
        tile("my_wordbook", "我的词书", "book", Palette::purple500),
        tile("my_audio", "我的音频", "mic", Palette::cyan500),
        tile("invite_friends", "邀请奖励", "card_giftcard", Palette::deepOrange500),
        tile("customer_service", "联系客服", "support_agent", ProfileTilePalette::customerServiceGreen),
        tile("agent_recruitment", "招募代理", "business_center", Palette::coral),
        tile("about_us", "关于我们", "info", Palette::amber500),
        tile("help_center", "帮助中心", "help", Palette::green500),
    };
}

// Three checks stand before the save: a successful request with an envelope, the code 2004, then
// the server's own verdict. A failed check logs its cause and returns false with the stored record
// untouched.
QCoro::Task<bool> UserProfileService::updateUserProfile(UserProfile profile)
{
    try {
        LogUtils::printLog(kUserProfileServiceTag,
            QStringLiteral("开始调用updateUserInfo API: nickname=%1, gender=%2")
                .arg(profile.username)
                .arg(userGenderIndex(profile.gender)),
            QStringLiteral("update"));
        const MineApi::HintAnswer response =
            co_await m_api.updateUserInfo(profile.avatar, profile.gender, profile.username, profile.phone);
        const auto &envelope = response.data;
        if (!response.isOk() || !envelope) {
            LogUtils::printLog(kUserProfileServiceTag,
                QStringLiteral("HTTP请求失败: statusCode=")
                    + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null"))
                    + QStringLiteral(", body为空: ") + (envelope ? QStringLiteral("false") : QStringLiteral("true")),
                QStringLiteral("http"), LogLevel::warn);
            co_return false;
        }
        const QString codeText = envelope->code ? QString::number(*envelope->code) : QStringLiteral("null");
        // The code check below would refuse 2004 as well; this branch gives it its own log line.
        // The method itself signs nobody out.
        if (envelope->code && *envelope->code == 2004) {
            LogUtils::printLog(kUserProfileServiceTag,
                QStringLiteral("用户未授权(2004): ") + envelope->message.value_or(QString())
                    + QStringLiteral(" - 系统将自动退出登录并跳转到登录页"),
                QStringLiteral("2004"), LogLevel::warn);
            co_return false;
        }
        // An explicit `success` false is a refusal whatever code came with it.
        const bool refusedBySuccess = envelope->success.has_value() && !*envelope->success;
        // A missing code counts as accepted, as do 2000 and 0, but the code alone doesn't decide.
        // Code 2000 with `success` false is refused, no code and no `success` is accepted, and
        // code 500 with `success` true is refused.
        const bool acceptedCode = !envelope->code || *envelope->code == 2000 || *envelope->code == 0;
        if (refusedBySuccess || !acceptedCode) {
            LogUtils::printLog(kUserProfileServiceTag,
                QStringLiteral(" 更新失败: code=") + codeText + QStringLiteral(", message=")
                    + envelope->message.value_or(QString()),
                QStringLiteral("refused"), LogLevel::warn);
            co_return false;
        }
        // Awaited before the answer, so true means the record is saved as well; a save that throws
        // ends in the catch and gives false.
        co_await storeAcceptedProfile(profile);
        LogUtils::printLog(kUserProfileServiceTag,
            QStringLiteral(" 更新用户资料成功: ") + profile.username + QStringLiteral(" (code: ") + codeText
                + QStringLiteral(")"),
            QStringLiteral("done"));
        co_return true;
    } catch (...) {
        LogUtils::printLog(kUserProfileServiceTag,
            QStringLiteral("更新用户资料失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("error"), LogLevel::error);
    }
    co_return false;
}

QCoro::Task<> UserProfileService::storeAcceptedProfile(UserProfile profile)
{
    UserInfoBean changes;
    changes.nickname = profile.username;
    changes.avatar = profile.avatar;
    changes.phone = profile.phone;
    changes.gender = userGenderIndex(profile.gender);
    // Reads the record now, after the server has answered, so changes made to its other fields
    // during the request are kept. Only the four fields set above are replaced.
    const UserInfoBean updated = UserManager::instance().userInfo.value().copyWith(changes);
    co_await UserManager::instance().saveLoginUserInfo(updated);
}
