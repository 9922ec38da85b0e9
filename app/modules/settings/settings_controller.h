#pragma once

#include "base/base_controller.h"

/// The app settings page's controller: it holds nothing and only logs that it loaded.
class SettingsController : public BaseController {
    Q_OBJECT
public:
    using BaseController::BaseController;

    void onInit() override;

private:
    void _loadSettings();
};
