/*
 * Serialises the app configuration, blanks the session token and hands the text to the preferences
 * store without waiting for the write.
 */
#include "global/services/config_manager.h"

#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

ConfigManager &ConfigManager::instance()
{
    static ConfigManager manager;
    return manager;
}

QString ConfigManager::storedForm(const ConfigBean &config)
{
    Json json = config.toJson();
    // A configuration without a user object is stored as it is; the check keeps the assignment
    // from touching a missing or null entry.
    if (json.contains("userDto") && json["userDto"].is_object())
        json["userDto"]["sessionToken"] = nullptr; // the token rests only in the protected store
    return toQString(json.dump());
}

void ConfigManager::updateConfig(const ConfigBean &config)
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    if (!sp || !sp->isInitialized()) {
        LogUtils::printLog(QStringLiteral("ConfigManager"), QStringLiteral("偏好存储未就绪，配置未保存"), {}, LogLevel::warn);
        return;
    }
    fw::fireAndForget(sp->setString(QStringLiteral("appConfig"), storedForm(config)),
                      QStringLiteral("ConfigManager.updateConfig"));
}
