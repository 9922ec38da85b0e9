/*
 * Checks how deep links turn into navigation, driving a scripted service on a manually stepped
 * clock. Tests usually place a route with showOnly, hand over a link, step time with advance, then
 * read the navigator's stack, the log and the service's opened and replaced lists, which record
 * attempted navigation. Delays are pinned from both sides: one step short of the limit nothing may
 * have happened, one more millisecond and it must have. The service lives in the global container,
 * so the tests that need it absent or fresh remove it there first.
 */
#include "config/routes.h"
#include "global/services/deep_link_service.h"
#include "links_fixture.h"
#include "scripted_deep_link_service.h"
#include "widgets/not_found_page.h"

namespace {

const QString kTag = QStringLiteral("DeepLinkService");
const QString kNiHao = QStringLiteral("你好");

class DeepLinkServiceTest : public LinksFixture {
protected:
    void SetUp() override
    {
        LinksFixture::SetUp();
        // Registered as the service itself, so DeepLinkService::to() and the hook find it.
        auto &held = fw::Container::instance().put<DeepLinkService>(
            std::unique_ptr<DeepLinkService>(std::make_unique<ScriptedDeepLinkService>()));
        // The cast is valid because the object just handed over was built as the scripted type.
        // Ownership stays with the container.
        service = static_cast<ScriptedDeepLinkService *>(&held);
        DeepLinkService::installHook();
    }

    // Borrowed from the container: it dangles once a test removes the service, so such a test must
    // not use it afterwards.
    ScriptedDeepLinkService *service = nullptr;
};

TEST_F(DeepLinkServiceTest, DictionaryLinkOnHomeOpensTheWordAfterSevenHundredMs)
{
    showOnly(Routes::home);
    LogCapture log;
    // %E4%BD%A0 and %E5%A5%BD are the UTF-8 bytes of 你 and 好, so the page must receive the decoded
    // word while pendingLink keeps the encoded text.
    service->handleDeepLink(QStringLiteral("zorvik://dictionary?q=%E4%BD%A0%E5%A5%BD"));
    EXPECT_EQ(service->pendingLink(), QStringLiteral("zorvik://dictionary?q=%E4%BD%A0%E5%A5%BD"));
    advance(699);
    EXPECT_EQ(nav().currentRoute(), Routes::home);
    advance(1);
    EXPECT_EQ(nav().currentRoute(), Routes::dictionary);
    EXPECT_EQ(searchWord(), kNiHao);
    // Home is already at the bottom of the stack, so the dictionary goes on top of it without a
    // replacement.
    EXPECT_TRUE(service->replaced.isEmpty());
    // Counted over all tags, whereas the next check looks only at lines under the service's own
    // tag.
    EXPECT_EQ(log.countContaining(QStringLiteral("正在查询: ") + kNiHao), 1);
    EXPECT_TRUE(log.messages(kTag).contains(QStringLiteral("解析到的查询词: ") + kNiHao));
    EXPECT_TRUE(service->linkInProgress().isEmpty());
}

TEST_F(DeepLinkServiceTest, WordIsTakenFromTheFirstPresentParameterAndDecodedOnce)
{
    struct Row {
        const char *link;
        QString word;
    };
    // Precedence belongs to the parameter name, not to its place in the link: q wins over an
    // earlier query, and word over an earlier text. The rows also cover an upper-case scheme, a
    // link with neither host nor path, and the target given as path instead of host.
    const Row rows[] = {
        {"zorvik://query?text=hello", QStringLiteral("hello")},
        {"reroror://?word=abc", QStringLiteral("abc")},
        {"ZORVIK://dictionary?query=one&q=two", QStringLiteral("two")},
        {"zorvik://dictionary?text=t&word=w", QStringLiteral("w")},
        {"zorvik:///dictionary?q=x", QStringLiteral("x")},
        // A literal "%41" stays what the sender encoded; a second decoding would make it "A".
        {"zorvik://dictionary?q=100%2541", QStringLiteral("100%41")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.link);
        showOnly(Routes::home);
        // The recorded calls outlive showOnly, so without this the count below would include
        // earlier rows.
        service->opened.clear();
        service->handleDeepLink(QString::fromUtf8(row.link));
        advance(700);
        // Must stop the test on failure, as the next lines index the first element.
        ASSERT_EQ(service->opened.size(), 1);
        EXPECT_EQ(service->opened[0].first, Routes::dictionary);
        EXPECT_EQ(service->opened[0].second.toMap().value(QStringLiteral("searchWord")).toString(), row.word);
    }
}

TEST_F(DeepLinkServiceTest, RouteDecidesTheDelaysBeforeTheDictionary)
{
    struct Row {
        QString route;
        qint64 opensAfter;
        bool replacesStack;
    };
    // From home only the opening delay applies. From another route the home has to replace the
    // stack first, which makes the wait 1000 ms instead of 700.
    const Row rows[] = {
        {Routes::home, 700, false},
        {QStringLiteral("/profile"), 1000, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.route.toStdString());
        showOnly(row.route);
        service->opened.clear();
        service->replaced.clear();
        service->handleDeepLink(QStringLiteral("zorvik://dictionary?q=word"));
        // Stops one millisecond early, so an opening that comes too soon fails here and one that
        // comes too late fails after the next step.
        advance(row.opensAfter - 1);
        EXPECT_TRUE(service->opened.isEmpty());
        advance(1);
        ASSERT_EQ(service->opened.size(), 1);
        EXPECT_EQ(service->replaced, row.replacesStack ? QStringList{Routes::home} : QStringList{});
        EXPECT_EQ(nav().currentRoute(), Routes::dictionary);
        // The bottom entry tells whether the stack was rebuilt: starting at /profile it must now
        // be home, while starting at home it is the entry that was there before.
        EXPECT_EQ(nav().stackNames().first(), row.replacesStack ? Routes::home : row.route);
    }
}

TEST_F(DeepLinkServiceTest, LinkShownAsUnknownRouteGoesHomeThenToTheWord)
{
    LogCapture log;
    // The link itself serves as the route name. No page is registered for it, so the not-found
    // page is shown and passes the link to the service.
    showOnly(QStringLiteral("zorvik://dictionary?q=%E4%BD%A0%E5%A5%BD"));
    testsupport::spinEvents(0); // the page's first frame hands the link on
    // The home replaces the stack without any clock step here. Only the dictionary waits, opening
    // within the following 300 ms.
    EXPECT_EQ(service->replaced, QStringList{Routes::home});
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::home});
    advance(300);
    // The extra parentheses are needed because the preprocessor would split the macro argument at
    // the comma inside the braces.
    EXPECT_EQ(nav().stackNames(), (QStringList{Routes::home, Routes::dictionary}));
    EXPECT_EQ(searchWord(), kNiHao);
    EXPECT_TRUE(log.tagAndMessageContain(QStringLiteral("NotFoundPage: 备用方案：在404页面检测到深度链接: ")));
}

TEST_F(DeepLinkServiceTest, LinksThatLeadNowhereEndOnTheNotFoundView)
{
    // Two ways to lead nowhere: a path that is not known, and an invitation without a code. The
    // last link shows that a query parameter does not make up for the missing code.
    const char *links[] = {"zorvik://settings", "zorvik://invite/", "zorvik://invite", "reroror://invite/?challengeId=3"};
    for (const char *link : links) {
        SCOPED_TRACE(link);
        LogCapture log(kTag);
        showOnly(QString::fromUtf8(link));
        testsupport::spinEvents(0);
        auto *page = qobject_cast<NotFoundPage *>(nav().currentPage());
        ASSERT_NE(page, nullptr);
        // While the link is being handled the page holds its not-found view back, so that a link
        // which does work would not flash an error first.
        EXPECT_FALSE(page->showsNotFoundView());
        advance(NotFoundPage::redirectLimitMs - 1);
        EXPECT_FALSE(page->showsNotFoundView());
        advance(1);
        EXPECT_TRUE(page->showsNotFoundView());
        EXPECT_FALSE(page->isHandlingDeepLink());
        // Comparing pointers shows that the same page instance stayed on top, not a new one of the
        // same kind.
        EXPECT_EQ(nav().currentPage(), page);
        EXPECT_TRUE(service->opened.isEmpty());
        EXPECT_TRUE(service->replaced.isEmpty());
        // The sum must be exactly one: each link is logged for one of the two reasons, and only
        // once, although the page waits for the whole limit.
        EXPECT_TRUE(log.countStartingWith(QStringLiteral("未知的路径: ")) + log.countStartingWith(QStringLiteral("邀请码为空")) == 1);
    }
}

TEST_F(DeepLinkServiceTest, UnknownPathAndEmptyCodeAreLoggedAsSuch)
{
    LogCapture log(kTag);
    service->handleDeepLink(QStringLiteral("zorvik://settings"));
    service->handleDeepLink(QStringLiteral("zorvik://invite/"));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("未知的路径: /settings")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("邀请码为空")));
}

TEST_F(DeepLinkServiceTest, WithoutTheServiceTheRedirectGivesWayAfterThreeSeconds)
{
    fw::Container::instance().remove<DeepLinkService>({}, true);
    // The object was destroyed with its registration, so the pointer must not be kept.
    service = nullptr;
    showOnly(QStringLiteral("zorvik://dictionary?q=a"));
    testsupport::spinEvents(0);
    auto *page = qobject_cast<NotFoundPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->showsNotFoundView());
    // Nobody takes the link, so only the page's own time limit can end the redirect and reveal the
    // view.
    advance(NotFoundPage::redirectLimitMs);
    EXPECT_TRUE(page->showsNotFoundView());
}

TEST_F(DeepLinkServiceTest, MalformedAndForeignLinksAreLoggedAndIgnored)
{
    // The prefix has 22 characters, so this link is 3022 long. It is otherwise well formed, which
    // leaves its length as the only ground for refusal.
    const QString tooLong = QStringLiteral("zorvik://dictionary?q=") + QString(3000, QLatin1Char('a'));
    const QString rows[] = {
        QStringLiteral("https://example.com/dictionary?q=x"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("not a link"),
        QString(),
        QStringLiteral("zorvik://[bad/dictionary?q=x"),
        QStringLiteral("zorvik://dict ionary?q=x"),
        QStringLiteral("zorvik://%%%"),
        tooLong,
    };
    for (const QString &link : rows) {
        // Shortened so that the 3022-character row does not flood a failure message.
        SCOPED_TRACE(link.left(60).toStdString());
        showOnly(Routes::home);
        // Created anew for each row, so the counts below belong to one link only.
        LogCapture log(kTag);
        service->handleDeepLink(link);
        // Far beyond the 700 and 1000 ms delays of a working link, so a late navigation would show
        // up.
        advance(5000);
        EXPECT_TRUE(service->opened.isEmpty());
        EXPECT_TRUE(service->replaced.isEmpty());
        EXPECT_EQ(nav().stackNames(), QStringList{Routes::home});
        EXPECT_TRUE(service->linkInProgress().isEmpty());
        // Which of the three refusals applies depends on the row, but exactly one may be logged:
        // zero would mean a silent drop, two a link refused twice.
        const int refused = log.countStartingWith(QStringLiteral("不支持的scheme: ")) +
                            log.countStartingWith(QStringLiteral("无效的链接: ")) +
                            log.countStartingWith(QStringLiteral("链接过长，忽略"));
        EXPECT_EQ(refused, 1) << log.messages().join('\n').toStdString();
    }
}

TEST_F(DeepLinkServiceTest, ForeignSchemeIsRefusedEveryTime)
{
    for (int i = 0; i < 2; ++i) {
        LogCapture log(kTag);
        // A refused link must not count as being in progress. If it did, the second pass would be
        // skipped as a duplicate and not log the refusal again.
        service->handleDeepLink(QStringLiteral("http://x.example/dictionary"));
        EXPECT_TRUE(log.messages().contains(QStringLiteral("不支持的scheme: http")));
    }
}

TEST_F(DeepLinkServiceTest, WeChatCallbacksAreNeitherHandledNorPending)
{
    // A callback is recognised by scheme or by host. The https row must take this road too and not
    // be refused as a foreign scheme.
    const QString rows[] = {QStringLiteral("weixin://app/abc"), QStringLiteral("weixinULAPI://x"),
                            QStringLiteral("https://help.wechat.com/x")};
    for (const QString &link : rows) {
        LogCapture log(kTag);
        service->handleDeepLink(link);
        // The skip has to come before the link is stored, otherwise code that looks at the pending
        // link later would pick up the callback.
        EXPECT_FALSE(service->pendingLink().has_value());
        EXPECT_EQ(log.countStartingWith(QStringLiteral("跳过微信回调链接: ")), 1);
    }
    service->onDeepLink(QString());
    EXPECT_FALSE(service->pendingLink().has_value());
}

TEST_F(DeepLinkServiceTest, InvitationOpensRegistrationWithItsValues)
{
    showOnly(Routes::home);
    // The code is the path segment after invite. The query values travel under other names:
    // makeUpDate as inviteMakeUpDate, challengeId as inviteMakeUpChallengeId.
    service->handleDeepLink(QStringLiteral("zorvik://invite/AB12?makeUpDate=2024-05-01&challengeId=77"));
    // Processing events is enough: unlike the dictionary, registration opens from home without a
    // delay on the clock.
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::registerPage);
    const QVariantMap args = nav().arguments().toMap();
    // The whole map is compared, so an unexpected extra argument fails as well as a missing one.
    EXPECT_EQ(args, (QVariantMap{{QStringLiteral("inviteCode"), QStringLiteral("AB12")},
                                 {QStringLiteral("inviteMakeUpDate"), QStringLiteral("2024-05-01")},
                                 {QStringLiteral("inviteMakeUpChallengeId"), QStringLiteral("77")}}));

    // Absent or empty extras are left out.
    showOnly(QStringLiteral("/profile"));
    // One extra is empty and the other absent. Neither may appear as a key with an empty value.
    service->handleDeepLink(QStringLiteral("reroror://invite/C3?makeUpDate="));
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::registerPage);
    EXPECT_EQ(nav().arguments().toMap(), (QVariantMap{{QStringLiteral("inviteCode"), QStringLiteral("C3")}}));
}

// The splash and the terms replace the whole stack when they end: a page a link opens waits for
// the home instead of opening beneath that replacement.
TEST_F(DeepLinkServiceTest, ALinkOverTheStartUpPagesOpensItsPageOnceTheHomeShows)
{
    struct Row {
        QString startRoute;
        const char *link;
        QString opens;
        QString argument;
    };
    // The dictionary row without a word expects an empty argument: it is still held and opened,
    // just with no search word.
    const Row rows[] = {
        {Routes::splash, "zorvik://dictionary?q=start", Routes::dictionary, QStringLiteral("start")},
        {Routes::termsAgreement, "zorvik://dictionary?q=terms", Routes::dictionary, QStringLiteral("terms")},
        {Routes::splash, "zorvik://dictionary", Routes::dictionary, QString()},
        {Routes::splash, "zorvik://invite/C3", Routes::registerPage, QStringLiteral("C3")},
        {Routes::termsAgreement, "zorvik://invite/D4", Routes::registerPage, QStringLiteral("D4")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.link);
        showOnly(row.startRoute);
        service->opened.clear();
        service->handleDeepLink(QString::fromUtf8(row.link));
        // However long the start-up page stays, time alone must not release the held page. It
        // waits for the home route.
        advance(5000);
        EXPECT_TRUE(service->opened.isEmpty());
        EXPECT_EQ(service->heldPages(), 1);
        EXPECT_EQ(nav().stackNames(), QStringList{row.startRoute});

        showOnly(Routes::home); // as the splash and the terms end
        // The delay counts from the moment the home shows, not from the arrival of the link 5000
        // ms earlier.
        advance(DeepLinkService::openAfterStartupMs - 1);
        EXPECT_TRUE(service->opened.isEmpty());
        advance(1);
        ASSERT_EQ(service->opened.size(), 1);
        EXPECT_EQ(nav().stackNames(), (QStringList{Routes::home, row.opens}));
        const QVariantMap args = nav().arguments().toMap();
        // A key missing from the map reads as an empty string, which is what the row without a
        // word expects.
        EXPECT_EQ(args.value(row.opens == Routes::registerPage ? QStringLiteral("inviteCode")
                                                               : QStringLiteral("searchWord"))
                      .toString(),
                  row.argument);
        // Releasing the page must also empty the hold, or the next return to home would open it
        // again.
        EXPECT_EQ(service->heldPages(), 0);
        EXPECT_TRUE(service->linkInProgress().isEmpty());
    }
}

TEST_F(DeepLinkServiceTest, InvitationWhileSignedInOnlyShowsTheHint)
{
    // Must be set before the link arrives, because the login state decides between opening
    // registration and showing the hint.
    auth->isLoggedIn.set(true);
    showOnly(Routes::home);
    LogCapture log;
    service->handleDeepLink(QStringLiteral("zorvik://invite/AB12"));
    advance(2000);
    EXPECT_TRUE(service->opened.isEmpty());
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::home});
    EXPECT_EQ(log.countContaining(QStringLiteral("邀请码仅适用于新用户注册")), 1);
}

TEST_F(DeepLinkServiceTest, FailingNavigationIsRetriedAtMostThreeTimes)
{
    // A route other than home forces the replacement step, which is the one made to fail.
    service->routeOverride = QStringLiteral("/profile");
    service->failReplace = true;
    LogCapture log(kTag);
    service->handleDeepLink(QStringLiteral("zorvik://dictionary?q=x"));
    advance(500);
    EXPECT_EQ(service->replaced.size(), 1);
    for (int retry = 1; retry <= 3; ++retry) {
        // Each retry costs 1000 ms of waiting plus the 500 ms that precede the replacement, so
        // attempts have been made by 500, 2000, 3500 and 5000 ms.
        advance(1000 + 500);
        EXPECT_EQ(service->replaced.size(), 1 + retry);
    }
    advance(60000);
    // One first attempt plus three retries. Another minute must not add a fifth.
    EXPECT_EQ(service->replaced.size(), 4);
    EXPECT_TRUE(service->opened.isEmpty());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("重试次数已用完，放弃跳转: ")), 1);
    // Giving up has to release the link, otherwise the same link would be skipped as still in
    // progress from then on.
    EXPECT_TRUE(service->linkInProgress().isEmpty());
    // A timer left behind would mean that a retry is still scheduled after the service has given
    // up.
    EXPECT_EQ(clock->clock.pendingTimers(), 0);

    // The dictionary page without a word has the same bound.
    service->replaced.clear();
    service->handleDeepLink(QStringLiteral("zorvik://dictionary"));
    advance(60000);
    EXPECT_EQ(service->replaced.size(), 4);
    EXPECT_EQ(clock->clock.pendingTimers(), 0);
}

TEST_F(DeepLinkServiceTest, FailingOpenFallsBackToTheQueryRoute)
{
    showOnly(Routes::home);
    service->failOpen = true;
    LogCapture log(kTag);
    service->handleDeepLink(QStringLiteral("zorvik://dictionary?q=%E4%BD%A0%E5%A5%BD"));
    advance(700);
    // Failed calls are recorded too: the first carried the word as an argument, the second is the
    // fallback.
    ASSERT_EQ(service->opened.size(), 2);
    // The fallback has only the route text to carry the word, so 你好 must be percent-encoded again.
    EXPECT_EQ(service->opened[1].first, QStringLiteral("/dictionary?q=%E4%BD%A0%E5%A5%BD"));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("跳转词典页面失败: ")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("使用URL参数也失败: ")), 1);
}

TEST_F(DeepLinkServiceTest, DictionaryWithoutWordAndSharedText)
{
    showOnly(QStringLiteral("/profile"));
    service->handleDeepLink(QStringLiteral("zorvik://dictionary"));
    advance(999);
    EXPECT_TRUE(service->opened.isEmpty());
    advance(1);
    EXPECT_EQ(nav().stackNames(), (QStringList{Routes::home, Routes::dictionary}));
    // No arguments at all, as opposed to a map holding an empty search word.
    EXPECT_FALSE(nav().arguments().isValid());

    showOnly(Routes::home);
    // Surrounding blanks and the line break are trimmed, and the word then takes the same 700 ms
    // path from home as a link.
    service->onSharedText(QStringLiteral("  слово \n"));
    advance(700);
    EXPECT_EQ(searchWord(), QStringLiteral("слово"));
}

TEST_F(DeepLinkServiceTest, SameLinkFromTwoRoadsNavigatesOnce)
{
    showOnly(Routes::home);
    LogCapture log(kTag);
    service->handleDeepLink(QStringLiteral("zorvik://dictionary?q=a"));
    // Arrives while the first is still waiting out its 700 ms, so it must be dropped rather than
    // open a second dictionary page.
    service->handleDeepLink(QStringLiteral("zorvik://dictionary?q=a"));
    advance(2000);
    EXPECT_EQ(service->opened.size(), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("链接正在处理中，跳过: ")), 1);
    // Once handled, the same link is welcome again.
    service->handleDeepLink(QStringLiteral("zorvik://dictionary?q=a"));
    advance(2000);
    EXPECT_EQ(service->opened.size(), 2);

    service->clearPendingLink();
    EXPECT_FALSE(service->pendingLink().has_value());
}

TEST_F(DeepLinkServiceTest, LaunchLinkIsHandledAfterInitialisation)
{
    // The scripted service is replaced by a real one that goes through start-up with launch links
    // present. The service member dangles from here on and is not used.
    fw::Container::instance().remove<DeepLinkService>({}, true);
    // Has to come before the service is created, which reads the links as it starts. Only the
    // first one is expected to be handled.
    DeepLinkService::setLaunchLinks({QStringLiteral("zorvik://dictionary?q=start"), QStringLiteral("zorvik://x")});
    auto &fresh = fw::Container::instance().put<DeepLinkService>(std::make_unique<DeepLinkService>());
    showOnly(Routes::home);
    LogCapture log(kTag);
    advance(99);
    EXPECT_FALSE(fresh.isInitialized());
    advance(1);
    EXPECT_TRUE(fresh.isInitialized());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("深度链接服务已初始化")));
    // Initialisation ends at 100 ms, the launch link follows 300 ms later at 400, and the
    // dictionary opens after the usual 700, at 1100 ms.
    advance(299);
    EXPECT_FALSE(fresh.pendingLink().has_value());
    advance(1);
    EXPECT_EQ(fresh.pendingLink(), QStringLiteral("zorvik://dictionary?q=start"));
    advance(700);
    EXPECT_EQ(searchWord(), QStringLiteral("start"));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("应用启动时的深度链接: ")), 1);
}

} // namespace
