/*
 * Checks how a requested location is packed into the login address and when the auth guard sends a
 * visitor there. The first tests call the Routes helpers directly, without an app; most of the
 * guard tests start the app and navigate for real. The fixture leaves the visitor signed out, so a
 * test that wants a signed-in one sets isLoggedIn before it navigates.
 */
#include "routes_fixture.h"

#include "config/routes.h"
#include "global/ensure_auth_middleware.h"

#include <QUrlQuery>

using testsupport::waitUntil;

TEST(LoginThenTest, EncodesTheWholeTargetAsOneQueryComponent)
{
    // The target's own '?', '&', '=' and '#' must be escaped, or they would end the "then" value
    // early: unescaped, "/x?a=1&b=2" would lose "b=2" to the login address.
    struct Case {
        const char *target;
        const char *expected;
    };
    const Case cases[] = {
        {"/translate", "/login?then=%2Ftranslate"},
        {"/vocabulary/store", "/login?then=%2Fvocabulary%2Fstore"},
        {"/translate?text=a b", "/login?then=%2Ftranslate%3Ftext%3Da+b"},
        {"/x?a=1&b=2", "/login?then=%2Fx%3Fa%3D1%26b%3D2"},
        {"/x?q=1+1", "/login?then=%2Fx%3Fq%3D1%2B1"}, // a literal plus must not read as a space
        {"/x#top", "/login?then=%2Fx%23top"},
        {"/词典", "/login?then=%2F%E8%AF%8D%E5%85%B8"},
        {"", "/login?then="},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Routes::loginThen(QString::fromUtf8(c.target)), QString::fromUtf8(c.expected)) << c.target;
}

TEST(LoginThenTest, DecodesBackToTheTarget)
{
    for (const char *raw : {"/translate?text=a b&x=%", "/a/b?c=d+e"}) {
        const QString target = QString::fromUtf8(raw);
        // Everything after the first "?then=" is the encoded value; the target's own '?' is "%3F"
        // by now and cannot split it.
        QString encoded = Routes::loginThen(target).section(QStringLiteral("?then="), 1);
        // fromPercentEncoding leaves '+' alone, so spaces are restored first. A real plus is still
        // "%2B" at this point and survives, as in "d+e".
        encoded.replace(QLatin1Char('+'), QStringLiteral("%20"));
        EXPECT_EQ(QUrl::fromPercentEncoding(encoded.toUtf8()), target);
    }
}

TEST(RouteHelpersTest, BuildNamesWithTheirParameter)
{
    EXPECT_EQ(Routes::announcementDetailWithId(QStringLiteral("a7")), QStringLiteral("/announcementDetail/a7"));
    EXPECT_EQ(Routes::grammarDetailWithId(QStringLiteral("12")), QStringLiteral("/grammarDetail/12"));
    EXPECT_EQ(Routes::progressiveLearningWithId(QStringLiteral("9")), QStringLiteral("/progressive-learning/9"));
}

class RouteGuardTest : public RoutesFixture {};

TEST_F(RouteGuardTest, SignedOutTranslateLandsOnLoginWithThen)
{
    startApp();
    replaceAll(Routes::home);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));

    push(QStringLiteral("/translate"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::login; }));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/login?then=%2Ftranslate"));
    EXPECT_EQ(nav().parameters().value(QStringLiteral("then")), QStringLiteral("/translate"));
    // The guard redirects before the page is stacked: login lies directly on home, with no
    // translate entry between them.
    EXPECT_EQ(nav().stackNames(), (QStringList{Routes::home, Routes::login}));
}

TEST_F(RouteGuardTest, GuardKeepsTheQueryOfTheRequestedLocation)
{
    startApp();
    push(QStringLiteral("/translate?text=a b"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::login; }));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/login?then=%2Ftranslate%3Ftext%3Da+b"));
}

TEST_F(RouteGuardTest, SignedInTranslateOpensTheTranslatePage)
{
    auth->isLoggedIn.set(true);
    startApp();
    push(QStringLiteral("/translate"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::translate; }));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/translate"));
}

TEST_F(RouteGuardTest, WithoutAuthServiceNobodyIsSignedIn)
{
    // The guard is called directly, without an app, and must take a missing service as signed out.
    fw::Container::instance().remove<AuthService>({}, true);
    EnsureAuthMiddleware guard;
    EXPECT_EQ(guard.redirectDelegate(QStringLiteral("/translate")), QStringLiteral("/login?then=%2Ftranslate"));
}

TEST_F(RouteGuardTest, OnlyTranslateIsGuarded)
{
    // Still signed out, yet this page opens under its own location, with no detour through login.
    startApp();
    push(Routes::vocabularyStore);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::vocabularyStore; }));
    EXPECT_EQ(nav().currentRoute(), Routes::vocabularyStore);
}
