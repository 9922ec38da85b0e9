#include "modules/login/auth_binding.h"

#include "config/routes.h"
#include "framework/container.h"
#include "modules/login/login_controller.h"
#include "modules/register/register_controller.h"
#include "modules/retrieve_password/forgot_password_controller.h"

#include <memory>

void AuthBinding::dependencies(const fw::RouteContext &context)
{
    fw::Container &container = fw::Container::instance();
    auto &login = container.putOrFind<LoginController>([] { return std::make_unique<LoginController>(); });
    auto &registration = container.putOrFind<RegisterController>([] { return std::make_unique<RegisterController>(); });
    container.putOrFind<ForgotPasswordController>([] { return std::make_unique<ForgotPasswordController>(); });

    if (context.name == Routes::login)
        login.setThenRoute(context.parameters.value(QStringLiteral("then")));
    // An invitation link may open "/register" above a sign-in screen whose binding already made
    // the controller: its arguments still reach the form.
    if (context.name == Routes::registerPage)
        registration.applyRouteArguments(context.arguments);
}
