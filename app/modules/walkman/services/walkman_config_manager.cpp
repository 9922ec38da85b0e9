/*
 * Moves the walkman settings between an observable value and a JSON text in the preferences store.
 * Loading parses the text and publishes the result, while saving writes out whatever the
 * observable holds at that moment. An update publishes first and then saves in the background,
 * with a toast for the outcome. Failures are logged and, for a save, reported as false.
 */
#include "modules/walkman/services/walkman_config_manager.h"

#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QPointer>

namespace {
const QString kConfigTag = QStringLiteral("WalkmanConfigManager");
}

WalkmanConfigManager::WalkmanConfigManager(QObject *parent) : QObject(parent)
{
}

void WalkmanConfigManager::loadConfig()
{
    try {
        SpService *prefs = fw::Container::instance().tryFind<SpService>();
        const QString stored = prefs ? prefs->getString(storageKey) : QString();
        // An absent store also gives an empty text, so both cases leave here quietly instead of
        // failing in the parse.
        if (stored.isEmpty())
            return;
        // Parsing and conversion both run before config is set, so an exception from either leaves
        // the published settings untouched.
        const Json json = Json::parse(stored.toStdString());
        config.set(WalkmanConfig::fromJson(json));
        LogUtils::printLog(kConfigTag, QStringLiteral("加载配置成功: ") + toQString(config.value().toJson().dump()));
    } catch (const std::exception &e) {
        LogUtils::printLog(kConfigTag, QStringLiteral("加载配置失败: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<bool> WalkmanConfigManager::saveConfig()
{
    QPointer<WalkmanConfigManager> self(this);
    bool saved = false;
    try {
        SpService *prefs = fw::Container::instance().tryFind<SpService>();
        if (!prefs)
            throw std::runtime_error("preferences store not available");
        // The text is built before the wait, so a change to config during the write does not alter
        // what this call stores.
        const QString text = toQString(config.value().toJson().dump());
        QCoro::Task<bool> write = prefs->setString(storageKey, text);
        saved = co_await std::move(write);
        // A refused write is thrown so that it shares the catch below with a missing store: both
        // are logged and end as false.
        if (!saved)
            throw std::runtime_error("the store did not take the record");
        LogUtils::printLog(kConfigTag, QStringLiteral("保存配置成功"));
    } catch (const std::exception &e) {
        LogUtils::printLog(kConfigTag, QStringLiteral("保存配置失败: ") + QString::fromUtf8(e.what()));
        saved = false;
    }
    co_return saved;
}

void WalkmanConfigManager::updateConfig(WalkmanConfig next)
{
    // The value must be published before the save starts, because saveConfig reads config and not
    // an argument. A failed save leaves the new value published.
    config.set(std::move(next));
    fw::fireAndForget(_saveAndConfirm(), QStringLiteral("WalkmanConfigManager.updateConfig"));
}

QCoro::Task<> WalkmanConfigManager::_saveAndConfirm()
{
    QCoro::Task<bool> save = saveConfig();
    const bool saved = co_await std::move(save);
    if (saved)
        ToastUtils::showSuccess(QStringLiteral("设置已保存"));
    else
        ToastUtils::showError(QStringLiteral("设置保存失败"));
}
