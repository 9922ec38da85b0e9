/*
 * Registers a factory with the container, so the controller and its countdown do not exist before
 * the first lookup.
 */
#include "modules/terms/terms_agreement_binding.h"

#include "framework/container.h"
#include "modules/terms/terms_agreement_controller.h"

#include <memory>

void TermsAgreementBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<TermsAgreementController>(
        [] { return std::make_unique<TermsAgreementController>(); });
}
