/*
 * Starts the page changes that the account screens ask for. Named routes go straight to the
 * navigator, while the two legal texts go through a page builder that must have been registered
 * first. The functions return without waiting for a navigation to finish.
 */
#include "widgets/account/account_navigation.h"

#include "config/routes.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"
#include "utils/page_animation_utils.h"

namespace AccountNavigation {

namespace {
WebPageBuilder &webPageBuilder()
{
    // Shared by the setter and the opener; it is an empty function until a builder is set.
    static WebPageBuilder builder;
    return builder;
}

void accountNavigationOpenWebPage(const QString &path, const QString &title)
{
    // Calling an empty std::function would throw, so without a builder the request ends here with
    // no page.
    if (!webPageBuilder())
        return;
    fw::fireAndForget(PageAnimationUtils::navigateWithSlide(webPageBuilder()(ServerConfig::webBaseUrl() + path, title)),
                      QStringLiteral("AccountNavigation.openWebPage"));
}
} // namespace

void setWebPageBuilder(WebPageBuilder builder)
{
    webPageBuilder() = std::move(builder);
}

void openUserAgreement()
{
    accountNavigationOpenWebPage(QStringLiteral("/xy/yhxy.html"), QStringLiteral("用户服务协议"));
}

void openPrivacyPolicy()
{
    accountNavigationOpenWebPage(QStringLiteral("/xy/ysxy.html"), QStringLiteral("隐私保护政策"));
}

void enterHome(const QString &then)
{
    fw::Navigator &nav = fw::Navigator::instance();
    // Home is requested before the target, so that the target ends up above it and going back
    // leads home.
    fw::fireAndForget(nav.offAllNamed(Routes::home), QStringLiteral("AccountNavigation.enterHome"));
    if (then.isEmpty())
        return;
    // "then" arrives in a link anyone can write: only a guarded page may follow the sign-in.
    if (!Routes::isLoginThenTarget(then)) {
        LogUtils::printLog(QStringLiteral("AccountNavigation"), QStringLiteral("忽略登录后跳转: ") + then,
            QStringLiteral("enterHome"), LogLevel::warn);
        return;
    }
    fw::fireAndForget(nav.toNamed(then), QStringLiteral("AccountNavigation.enterHome"));
}

void open(const QString &route)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(route), QStringLiteral("AccountNavigation.open"));
}

void back()
{
    fw::Navigator::instance().back();
}

} // namespace AccountNavigation
