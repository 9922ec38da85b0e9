/*
 * Joins the shared agreement row to the registration controller: clicks call its methods, and
 * `isAgreed` comes back to drive the box.
 */
#include "modules/register/views/register_agreement_section.h"

#include "modules/register/register_controller.h"

#include <QPointer>

namespace {
AuthAgreementRow::Actions actionsFor(RegisterController *controller)
{
    // The actions are stored beyond this call, so they hold a QPointer, which reads null once the
    // controller is gone.
    QPointer<RegisterController> c(controller);
    return {[c] { if (c) c->toggleAgreement(); }, [c] { if (c) c->openUserAgreement(); },
            [c] { if (c) c->openPrivacyPolicy(); }};
}
} // namespace

RegisterAgreementSection::RegisterAgreementSection(RegisterController *controller, QWidget *parent)
    : AuthAgreementRow(actionsFor(controller), parent)
{
    if (!controller)
        return;
    // A row built after the user agreed must start out ticked.
    setChecked(controller->isAgreed.value(), false);
    fw::ever(controller->isAgreed, this, [this](const bool &agreed) { setChecked(agreed); });
}
