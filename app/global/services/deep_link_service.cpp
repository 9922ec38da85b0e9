/*
 * Takes links from the command line, from a second instance and from the routing hook, and opens
 * the dictionary or the registration page for them. All three meet in handleDeepLink, which marks
 * the link as in progress, has it parsed and picks a way to the page; shared text joins later, at
 * _navigateToWord. Pages open through timers and, during startup, through a queue released once
 * home is shown. A way has to end in _finish with its own link, or that link is skipped as busy
 * until another one replaces it or clearPendingLink runs.
 */
#include "global/services/deep_link_service.h"

#include "config/routes.h"
#include "config/server_config.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/deep_link_channel.h"
#include "global/services/deep_link_hook.h"
#include "global/services/deep_link_parser.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace {

const QString kDeepLinkServiceTag = QStringLiteral("DeepLinkService");
const QString kWeChatHelpHost = QStringLiteral("help.wechat.com");

// Lives outside the service because setLaunchLinks is static and can run before an instance
// exists.
QStringList &launchLinks()
{
    static QStringList links;
    return links;
}

void deepLinkServiceLog(const QString &message, const QString &secTag, LogLevel level = LogLevel::debug)
{
    // Lines of one link follow each other closely: each step has its own secondary tag.
    LogUtils::printLog(kDeepLinkServiceTag, message, secTag, level);
}

} // namespace

DeepLinkService::DeepLinkService(QObject *parent) : QObject(parent)
{
    // Route changes release the pages that _whenPagesMayOpen has put aside.
    connect(&fw::Navigator::instance(), &fw::Navigator::routeChanged, this,
        [this](const fw::Routing &routing) { _onRouteShown(routing.current); });
}

DeepLinkService::~DeepLinkService() = default;

DeepLinkService *DeepLinkService::to()
{
    return fw::Container::instance().tryFind<DeepLinkService>();
}

bool DeepLinkService::isDeepLink(const QString &text)
{
    return DeepLinkHook::isDeepLink(text);
}

bool DeepLinkService::isWeChatCallback(const QString &link)
{
    return link.contains(ServerConfig::apiBaseUrl() + QStringLiteral("/wechat")) || link.contains(kWeChatHelpHost) ||
           link.startsWith(QLatin1String("weixin://")) || link.startsWith(QLatin1String("weixinULAPI://"));
}

void DeepLinkService::setLaunchLinks(QStringList links)
{
    launchLinks() = std::move(links);
}

void DeepLinkService::installHook()
{
    // A resolver that already yields a handler stays in place, so one installed earlier is not
    // overwritten.
    if (DeepLinkHook::handler())
        return;
    DeepLinkHook::setHandler([]() -> std::function<QCoro::Task<>(QString)> {
        if (!DeepLinkService::to())
            return nullptr;
        return [](QString link) -> QCoro::Task<> {
            // Looked up again when the task runs, since the service may have been removed after
            // the handler was given out.
            if (DeepLinkService *service = DeepLinkService::to())
                service->handleDeepLink(link);
            co_return;
        };
    });
}

std::optional<QString> DeepLinkService::pendingLink() const
{
    const QString value = pending.value();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

void DeepLinkService::clearPendingLink()
{
    pending.set(QString());
    // Forgetting the link in progress as well lets the same link be handled again at once.
    m_inProgress.clear();
}

void DeepLinkService::onInit()
{
    fw::Clock::instance().singleShot(initDelayMs, this, [this] { _initialize(); });
}

void DeepLinkService::_initialize()
{
    if (m_initialized)
        return;
    // Set before the work starts, so a failure below doesn't lead to a second channel on a later
    // call.
    m_initialized = true;
    try {
        m_channel = new DeepLinkChannel(this);
        connect(m_channel, &DeepLinkChannel::linkReceived, this, [this](const QString &link) { onDeepLink(link); });
        // The result is not needed: when another instance holds the name, launch links and the
        // hook still work here.
        m_channel->listen();
    } catch (...) {
        deepLinkServiceLog(QStringLiteral("链接通道启动失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("channel"), LogLevel::warn);
    }
    // A second delay on top of initDelayMs; the launch link is looked at after both have passed.
    fw::Clock::instance().singleShot(initialLinkDelayMs, this, [this] { _takeInitialLink(); });
    deepLinkServiceLog(QStringLiteral("深度链接服务已初始化"), QStringLiteral("init"));
}

void DeepLinkService::_takeInitialLink()
{
    QStringList &links = launchLinks();
    if (links.isEmpty())
        return;
    // The launch link is the first; the command line has no second one to offer later.
    const QString first = links.takeFirst();
    // Emptying the shared list makes sure the launch link is handled once, even if another service
    // instance is created later.
    links.clear();
    if (first.isEmpty())
        return;
    deepLinkServiceLog(QStringLiteral("应用启动时的深度链接: ") + first, QStringLiteral("initialLink"));
    handleDeepLink(first);
}

void DeepLinkService::onDeepLink(const QString &link)
{
    try {
        if (link.isEmpty())
            return;
        deepLinkServiceLog(QStringLiteral("收到深度链接: ") + link, QStringLiteral("received"));
        // Tested before the window is raised, so a WeChat callback doesn't pull the application to
        // the front.
        if (isWeChatCallback(link)) {
            deepLinkServiceLog(
                QStringLiteral("检测到微信回调链接，跳过处理: ") + link, QStringLiteral("wechatReceived"));
            return;
        }
        // The link came from another process, so the user is looking elsewhere; without a window
        // the link is handled all the same.
        if (fw::AppWindow *window = fw::AppWindow::current()) {
            window->raise();
            window->activateWindow();
        }
        handleDeepLink(link);
    } catch (...) {
        LogUtils::printErrorStack(
            QStringLiteral("处理深度链接异常: ") + fw::describeException(std::current_exception()), {},
            QStringLiteral("DeepLinkService.onDeepLink"));
    }
}

void DeepLinkService::onSharedText(const QString &sharedText)
{
    if (sharedText.isEmpty())
        return;
    // Cut before anything else looks at it: shared text can be megabytes.
    const QString text = sharedText.left(maxQueryLength);
    if (sharedText.size() > maxQueryLength)
        deepLinkServiceLog(QStringLiteral("分享文本过长(%1 个字符)，只取前 %2 个").arg(sharedText.size()).arg(maxQueryLength),
            QStringLiteral("sharedTextCut"), LogLevel::warn);
    deepLinkServiceLog(QStringLiteral("收到分享文本: ") + text, QStringLiteral("sharedText"));
    const QString word = text.trimmed();
    if (word.isEmpty())
        return;
    deepLinkServiceLog(QStringLiteral("处理分享文本: ") + text, QStringLiteral("sharedTextHandled"));
    // Shared text has no link to track. The empty string passes through to _finish, which ignores
    // it, so a link in progress at the same time keeps its mark.
    _navigateToWord(QString(), word, 0);
}

void DeepLinkService::handleDeepLink(const QString &link)
{
    // Repeated here because launch links and the hook don't pass through onDeepLink.
    if (isWeChatCallback(link)) {
        deepLinkServiceLog(QStringLiteral("跳过微信回调链接: ") + link, QStringLiteral("wechat"));
        return;
    }
    if (link.size() > maxLinkLength) {
        deepLinkServiceLog(
            QStringLiteral("链接过长，忽略: %1 个字符").arg(link.size()), QStringLiteral("tooLong"), LogLevel::warn);
        return;
    }
    // The mark lasts until the page has been opened, including the time it is held during startup,
    // so a link delivered twice opens one page. A different link is let through and takes over the
    // mark.
    if (!m_inProgress.isEmpty() && link == m_inProgress) {
        deepLinkServiceLog(QStringLiteral("链接正在处理中，跳过: ") + link, QStringLiteral("busy"));
        return;
    }
    m_inProgress = link;
    // Outlives the handling: _finish clears the mark but not this value, which clearPendingLink
    // resets.
    pending.set(link);
    deepLinkServiceLog(QStringLiteral("处理深度链接: ") + link, QStringLiteral("handle"));
    try {
        _handle(link);
    } catch (...) {
        LogUtils::printErrorStack(
            QStringLiteral("处理深度链接异常: ") + fw::describeException(std::current_exception()), {},
            QStringLiteral("DeepLinkService.handleDeepLink"));
        // Without this a link that failed would stay marked and its next delivery would be
        // skipped.
        _finish(link);
    }
}

// Ends bad, foreign, unknown and empty-invitation links here with _finish; for the others that
// duty passes on with the link to the method called.
void DeepLinkService::_handle(const QString &link)
{
    const ParsedDeepLink parsed = ParsedDeepLink::parse(link);
    using Kind = ParsedDeepLink::Kind;
    if (parsed.kind == Kind::invalid) {
        deepLinkServiceLog(QStringLiteral("无效的链接: ") + link + QStringLiteral(" (") + parsed.error + QLatin1Char(')'),
            QStringLiteral("invalid"), LogLevel::warn);
        _finish(link);
        return;
    }
    if (parsed.kind == Kind::foreignScheme) {
        deepLinkServiceLog(QStringLiteral("不支持的scheme: ") + parsed.scheme, QStringLiteral("scheme"));
        _finish(link);
        return;
    }
    deepLinkServiceLog(QStringLiteral("解析路径: ") + parsed.path + QStringLiteral(" (host: ") + parsed.host
            + QStringLiteral(", original path: ") + parsed.originalPath + QStringLiteral("), 参数: ")
            + parsed.queryText,
        QStringLiteral("parsed"));

    switch (parsed.kind) {
    case Kind::dictionary:
        if (!parsed.word.isEmpty()) {
            deepLinkServiceLog(QStringLiteral("解析到的查询词: ") + parsed.word, QStringLiteral("word"));
            _navigateToWord(link, parsed.word, 0);
        } else {
            _navigateToDictionary(link, 0);
        }
        return;
    case Kind::emptyInvite:
        deepLinkServiceLog(QStringLiteral("邀请码为空"), QStringLiteral("inviteEmpty"));
        _finish(link);
        return;
    case Kind::invite:
        deepLinkServiceLog(QStringLiteral("解析到的邀请链接: inviteCode=") + parsed.code + QStringLiteral(", makeUpDate=")
                + parsed.makeUpDate + QStringLiteral(", challengeId=") + parsed.challengeId,
            QStringLiteral("invite"));
        _handleInvite(link, parsed.code, parsed.makeUpDate, parsed.challengeId);
        return;
    // Invalid and foreign links have returned above, so what arrives here is an unknown path.
    default:
        deepLinkServiceLog(QStringLiteral("未知的路径: ") + parsed.path, QStringLiteral("unknownPath"));
        _finish(link);
        return;
    }
}

// Link and word are taken by value because the timers started here run after the caller's strings
// may be gone.
void DeepLinkService::_navigateToWord(QString link, QString word, int attempt)
{
    try {
        deepLinkServiceLog(QStringLiteral("跳转到词典查询: ") + word, QStringLiteral("toWord"));
        const QString route = currentRoute();
        deepLinkServiceLog(QStringLiteral("当前路由: ") + route, QStringLiteral("route"));
        // The link itself may have been shown as a route or ended on the not-found page. That
        // stack is replaced at once, and the word opens after a single delay, without the settling
        // step.
        if (route == Routes::notFound || isDeepLink(route)) {
            replaceStack(Routes::home);
            fw::Clock::instance().singleShot(dictionaryFromLinkRouteMs, this, [this, link, word] {
                _openDictionaryWithWord(word);
                _finish(link);
            });
            return;
        }
        fw::Clock::instance().singleShot(settleDelayMs, this,
                                         [this, link, word, attempt] { _afterSettle(link, word, attempt); });
    } catch (...) {
        deepLinkServiceLog(QStringLiteral("跳转词典异常: ") + fw::describeException(std::current_exception()),
            QStringLiteral("toWordError"), LogLevel::error);
        _finish(link);
    }
}

// Looks at the route a second time, since startup may have moved on during the settling delay.
// Splash, terms and home are left standing; from any other page the stack is first reset to home,
// so the dictionary opens above it.
void DeepLinkService::_afterSettle(QString link, QString word, int attempt)
{
    try {
        const QString route = currentRoute();
        deepLinkServiceLog(QStringLiteral("延迟后当前路由: ") + route, QStringLiteral("settled"));
        const bool atEntry = route == Routes::home || route == Routes::splash || route == Routes::termsAgreement;
        if (!atEntry)
            replaceStack(Routes::home);
        // The wait depends on whether a reset was started, because replaceStack returns without
        // waiting for the navigation.
        fw::Clock::instance().singleShot(
            atEntry ? dictionaryAfterHomeMs : dictionaryAfterResetMs, this, [this, link, word] {
                _whenPagesMayOpen([this, link, word] {
                    _openDictionaryWithWord(word);
                    _finish(link);
                });
            });
    } catch (...) {
        deepLinkServiceLog(QStringLiteral("处理跳转失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("settleError"), LogLevel::error);
        // Attempts count from 0, so there are maxRetries + 1 tries before the word is given up.
        // Exceptions thrown later, inside the timer callback, don't come back here for a retry.
        if (attempt >= maxRetries) {
            deepLinkServiceLog(
                QStringLiteral("重试次数已用完，放弃跳转: ") + word, QStringLiteral("giveUp"), LogLevel::warn);
            _finish(link);
            return;
        }
        // The retry starts from _navigateToWord, so the route is read afresh and the settling
        // delay applies again.
        fw::Clock::instance().singleShot(retryDelayMs, this,
                                         [this, link, word, attempt] { _navigateToWord(link, word, attempt + 1); });
    }
}

// Tries two forms of the same request: the word as a navigation argument, then, if that threw, as
// a query in the route. Failures of both are logged and kept inside, so callers can go on to
// _finish.
void DeepLinkService::_openDictionaryWithWord(const QString &word)
{
    try {
        deepLinkServiceLog(QStringLiteral("跳转到词典页面，查询: ") + word, QStringLiteral("openWord"));
        open(Routes::dictionary, QVariantMap{{QStringLiteral("searchWord"), word}});
        ToastUtils::showSuccess(QStringLiteral("正在查询: ") + word);
        return;
    } catch (...) {
        deepLinkServiceLog(QStringLiteral("跳转词典页面失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("openWordError"), LogLevel::error);
    }
    try {
        // Encoding keeps characters of the word from being read as part of the route: "a&b"
        // becomes "a%26b" and stays one value.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(word));
        open(Routes::dictionary + QStringLiteral("?q=") + encoded, QVariant());
    } catch (...) {
        deepLinkServiceLog(QStringLiteral("使用URL参数也失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("openUrlError"), LogLevel::error);
    }
}

// The way for a link without a word. It waits, resets the stack to home where needed, waits again
// and opens the page, with the same retry count as _navigateToWord but a single second delay for
// both cases.
void DeepLinkService::_navigateToDictionary(QString link, int attempt)
{
    fw::Clock::instance().singleShot(settleDelayMs, this, [this, link, attempt] {
        try {
            const QString route = currentRoute();
            if (route != Routes::home && route != Routes::splash)
                replaceStack(Routes::home);
            fw::Clock::instance().singleShot(dictionaryAfterResetMs, this, [this, link] {
                _whenPagesMayOpen([this, link] {
                    // Caught here because the outer handler has long been left when this callback
                    // runs; a failed opening is logged and the link still finishes.
                    try {
                        open(Routes::dictionary, QVariant());
                    } catch (...) {
                        deepLinkServiceLog(
                            QStringLiteral("跳转词典页面失败: ") + fw::describeException(std::current_exception()),
                            QStringLiteral("openDictionaryError"), LogLevel::error);
                    }
                    _finish(link);
                });
            });
        } catch (...) {
            deepLinkServiceLog(QStringLiteral("处理跳转失败: ") + fw::describeException(std::current_exception()),
                QStringLiteral("dictionaryError"), LogLevel::error);
            if (attempt >= maxRetries) {
                deepLinkServiceLog(
                    QStringLiteral("重试次数已用完，放弃跳转: ") + link, QStringLiteral("giveUp"), LogLevel::warn);
                _finish(link);
                return;
            }
            fw::Clock::instance().singleShot(retryDelayMs, this,
                                             [this, link, attempt] { _navigateToDictionary(link, attempt + 1); });
        }
    });
}

// Sends a signed-out user to registration with the invitation's values. On splash and terms the
// opening is handed on together with its _finish, hence the early returns; the direct way and the
// error way share the _finish at the end.
void DeepLinkService::_handleInvite(QString link, QString code, QString makeUpDate, QString challengeId)
{
    try {
        deepLinkServiceLog(QStringLiteral("处理邀请链接，邀请码: ") + code + QStringLiteral(", makeUpDate=")
                + makeUpDate + QStringLiteral(", challengeId=") + challengeId,
            QStringLiteral("inviteStart"));
        auto *auth = fw::Container::instance().tryFind<AuthService>();
        // A missing AuthService counts as signed out, so the registration page opens in that case.
        if (auth && auth->isLoggedInValue()) {
            deepLinkServiceLog(QStringLiteral("用户已登录，邀请码仅用于新用户注册"), QStringLiteral("inviteSignedIn"));
            ToastUtils::showInfo(QStringLiteral("邀请码仅适用于新用户注册"));
            _finish(link);
            return;
        }
        if (currentRoute() == Routes::splash) {
            deepLinkServiceLog(
                QStringLiteral("当前在 Splash 页面，延迟跳转到注册页面"), QStringLiteral("inviteSplash"));
            // After the delay splash may have given way to terms or home; _whenPagesMayOpen looks
            // again and either opens the page or holds it.
            fw::Clock::instance().singleShot(registerAfterSplashMs, this, [this, link, code, makeUpDate, challengeId] {
                _whenPagesMayOpen([this, link, code, makeUpDate, challengeId] {
                    _openRegister(code, makeUpDate, challengeId);
                    _finish(link);
                });
            });
            return;
        }
        if (currentRoute() == Routes::termsAgreement) {
            // No timer is needed here: on the terms page the opening is held until home appears.
            _whenPagesMayOpen([this, link, code, makeUpDate, challengeId] {
                _openRegister(code, makeUpDate, challengeId);
                _finish(link);
            });
            return;
        }
        _openRegister(code, makeUpDate, challengeId);
    } catch (...) {
        LogUtils::printErrorStack(
            QStringLiteral("处理邀请补签链接失败: ") + fw::describeException(std::current_exception()), {},
            QStringLiteral("DeepLinkService.invite"));
    }
    _finish(link);
}

void DeepLinkService::_openRegister(const QString &code, const QString &makeUpDate, const QString &challengeId)
{
    try {
        deepLinkServiceLog(QStringLiteral("跳转到注册页面，邀请码: ") + code + QStringLiteral(", makeUpDate=")
                + makeUpDate + QStringLiteral(", challengeId=") + challengeId,
            QStringLiteral("openRegister"));
        QVariantMap arguments{{QStringLiteral("inviteCode"), code}};
        // Optional values are left out when empty, so the page sees a missing key rather than an
        // empty string.
        if (!makeUpDate.isEmpty())
            arguments.insert(QStringLiteral("inviteMakeUpDate"), makeUpDate);
        if (!challengeId.isEmpty())
            arguments.insert(QStringLiteral("inviteMakeUpChallengeId"), challengeId);
        open(Routes::registerPage, arguments);
    } catch (...) {
        LogUtils::printErrorStack(
            QStringLiteral("跳转注册页面失败: ") + fw::describeException(std::current_exception()), {},
            QStringLiteral("DeepLinkService.openRegister"));
    }
}

// Runs the callback at once or keeps it for _onRouteShown. Splash and terms hold it back, as a
// page opened there would get in the way of the startup sequence.
void DeepLinkService::_whenPagesMayOpen(std::function<void()> openPage)
{
    const QString route = currentRoute();
    if (route != Routes::splash && route != Routes::termsAgreement) {
        openPage();
        return;
    }
    deepLinkServiceLog(QStringLiteral("等待首页显示后打开链接页面，当前路由: ") + route, QStringLiteral("held"));
    // The callback carries its own _finish, so the link stays marked as in progress while it waits
    // here.
    m_heldUntilHome.append(std::move(openPage));
}

void DeepLinkService::_onRouteShown(const QString &route)
{
    if (route != Routes::home || m_heldUntilHome.isEmpty())
        return;
    // The queue is emptied before the timer starts. A second showing of home in the meantime finds
    // nothing to release, and pages held later wait for the next one.
    const QList<std::function<void()>> held = std::exchange(m_heldUntilHome, {});
    fw::Clock::instance().singleShot(openAfterStartupMs, this, [held] {
        // Callbacks run in the order in which they were held.
        for (const std::function<void()> &openPage : held)
            openPage();
    });
}

void DeepLinkService::_finish(const QString &link)
{
    // Comparing the links protects a newer one: if B arrived while A was waiting, A's end leaves
    // B's mark in place.
    if (!link.isEmpty() && m_inProgress == link)
        m_inProgress.clear();
}

QString DeepLinkService::currentRoute() const
{
    return fw::Navigator::instance().currentRoute();
}

void DeepLinkService::replaceStack(const QString &route)
{
    // The navigation is started, not awaited, so callers put a delay between this and the next
    // opening.
    fw::fireAndForget(fw::Navigator::instance().offAllNamed(route), kDeepLinkServiceTag);
}

void DeepLinkService::open(const QString &route, const QVariant &arguments)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(route, arguments), kDeepLinkServiceTag);
}
