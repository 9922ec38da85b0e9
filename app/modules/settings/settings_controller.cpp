#include "modules/settings/settings_controller.h"

#include "framework/async.h"
#include "utils/log_utils.h"

void SettingsController::onInit()
{
    BaseController::onInit();
    _loadSettings();
}

void SettingsController::_loadSettings()
{
    try {
        LogUtils::printLog(QStringLiteral("SettingsController"), QStringLiteral("加载设置"));
    } catch (...) {
        LogUtils::printLog(QStringLiteral("SettingsController"),
                           QStringLiteral("加载设置失败: ") + fw::describeException(std::current_exception()));
    }
}
