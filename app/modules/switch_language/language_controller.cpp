/*
 * Takes the starting language from the active locale, pushes a choice to the observable, the
 * translations and the stored preference, and on closing compares language names to decide on a
 * configuration request.
 */
#include "modules/switch_language/language_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/services/app_config_service.h"
#include "translations/strings.h"
#include "translations/translations.h"
#include "utils/sp_service.h"

namespace {
const QString languageControllerLocaleKey = QStringLiteral("locale");
}

void LanguageController::onInit()
{
    BaseController::onInit();
    language.set(languageTypeOf(Translations::locale()));
    // Baseline for onClose: opening in cn, choosing en and then cn again gives equal names, so no
    // request is sent.
    initialLanguageName = languageTypeName(language.value());
}

void LanguageController::onClose()
{
    BaseController::onClose();
    if (languageTypeName(language.value()) == initialLanguageName)
        return;
    if (auto *config = fw::Container::instance().tryFind<AppConfigService>())
        fw::fireAndForget(config->requestAppConfig(), QStringLiteral("LanguageController.onClose"));
}

void LanguageController::changeLanguage(LanguageType type)
{
    language.set(type);
    // Comes before the locale update because a locale listener such as LanguagePage reads
    // Strings::s() again for its title.
    Strings::drop();
    Translations::updateLocale(languageTypeLocale(type));
    if (auto *sp = fw::Container::instance().tryFind<SpService>())
        fw::fireAndForget(
            sp->setString(languageControllerLocaleKey, languageTypeName(type)), QStringLiteral("LanguageController"));
}
