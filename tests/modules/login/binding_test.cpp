/*
 * Opens the account routes in different orders and checks which controllers the container then
 * holds. The first account route opened registers the three controllers, routes pushed above it
 * reuse them, and they leave with that first route. Controllers are compared by address to tell a
 * reused one from a new one.
 */
#include "account_fixture.h"

#include "global/services/wechat_login_service.h"

TEST_F(AccountTest, TheSignInFormKeepsItsTextUnderTheOtherAccountScreens)
{
    replaceAll(Routes::login);
    LoginController *login = &find<LoginController>();
    login->emailController.setText(QStringLiteral("li@qq.com"));
    login->passwordController.setText(QStringLiteral("secret1"));
    for (const QString &route : {Routes::registerPage, Routes::retrievePw}) {
        push(route);
        EXPECT_EQ(&find<LoginController>(), login);
        nav().back();
        testsupport::spinEvents(0);
        ASSERT_EQ(nav().currentRoute(), Routes::login);
        EXPECT_EQ(login->emailController.text(), QStringLiteral("li@qq.com"));
    }
    // Replacing the stack removes the route that registered the controllers, so the login pointer
    // must not be used after this.
    replaceAll(QStringLiteral("/blank"));
    EXPECT_FALSE(fw::Container::instance().isRegistered<LoginController>()) << "they go with the route that made them";
}

TEST_F(AccountTest, OpeningRetrievalFirstMakesAllThreeControllers)
{
    replaceAll(Routes::retrievePw);
    auto &container = fw::Container::instance();
    EXPECT_TRUE(container.isRegistered<LoginController>());
    EXPECT_TRUE(container.isRegistered<RegisterController>());
    EXPECT_TRUE(container.isRegistered<ForgotPasswordController>());
    LoginController *login = &find<LoginController>();
    push(Routes::login);
    EXPECT_EQ(&find<LoginController>(), login);
    EXPECT_FALSE(container.isRegistered<WeChatLoginService>()) << "no messaging-app sign-in is set up by these screens";
}

TEST_F(AccountTest, AnInvitationReachesTheFormAlsoAboveTheSignInScreen)
{
    replaceAll(Routes::login);
    RegisterController *registration = &find<RegisterController>();
    // The form's controller exists before the invitation arrives, so the arguments have to be
    // written into it, not just read when it is made. The challenge id is trimmed, and the missing
    // date reads as an empty string.
    push(Routes::registerPage, QVariantMap{{QStringLiteral("inviteCode"), QStringLiteral("AB1")},
                                           {QStringLiteral("inviteMakeUpChallengeId"), QStringLiteral(" c-2 ")}});
    EXPECT_EQ(&find<RegisterController>(), registration);
    EXPECT_EQ(registration->invitationCodeController.text(), QStringLiteral("AB1"));
    EXPECT_TRUE(registration->isInvitationCodeVisible.value());
    EXPECT_EQ(registration->inviteMakeUpChallengeId.value(), QStringLiteral("c-2"));
    EXPECT_EQ(registration->inviteMakeUpDate.value(), QString());
}
