#pragma once

#include "base/base_controller.h"
#include "modules/switch_language/language_type.h"

/// The language page's state: the language shown as selected and the one the page opened with.
/// A choice applies and stores the language at once; leaving the page in another language than
/// it opened with asks the server for the app configuration again.
class LanguageController : public BaseController {
    Q_OBJECT
public:
    using BaseController::BaseController;

    fw::Observable<LanguageType> language{LanguageType::en};
    QString initialLanguageName = QStringLiteral("en");

    void onInit() override;
    void onClose() override;

    void changeLanguage(LanguageType type);
};
