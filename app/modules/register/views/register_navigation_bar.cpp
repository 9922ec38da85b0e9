/*
 * Gives the shared top bar its texts and two actions: go back, and open the login route.
 */
#include "modules/register/views/register_navigation_bar.h"

#include "config/routes.h"
#include "widgets/account/account_navigation.h"

RegisterNavigationBar::RegisterNavigationBar(QWidget *parent)
    : AuthTopBar(QStringLiteral("已有账号? "), QStringLiteral("立即登录"), [] { AccountNavigation::back(); },
                 [] { AccountNavigation::open(Routes::login); }, parent)
{
}
