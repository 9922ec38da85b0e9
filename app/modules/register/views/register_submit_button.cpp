/*
 * Starts the registration on a click and lets `isLoading` drive the loader.
 */
#include "modules/register/views/register_submit_button.h"

#include "framework/async.h"
#include "modules/register/register_controller.h"

RegisterSubmitButton::RegisterSubmitButton(RegisterController *controller, bool wide, QWidget *parent)
    : AuthSubmitButton(QStringLiteral("立即注册"), wide ? 56 : 52, parent)
{
    setObjectName(QStringLiteral("registerButton"));
    if (!controller)
        return;
    // The controller may be destroyed before the button, so the click handler checks for it.
    QPointer<RegisterController> c(controller);
    connect(this, &QAbstractButton::clicked, this, [c] {
        if (c)
            fw::fireAndForget(c->registerUser(), QStringLiteral("RegisterSubmitButton.register"));
    });
    // A button built during a running registration has to start out loading.
    setLoading(controller->isLoading.value());
    fw::ever(controller->isLoading, this, [this](const bool &loading) { setLoading(loading); });
}
