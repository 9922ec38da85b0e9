/*
 * Keeps one settings object as JSON text under a single key of the preference store. Reading
 * answers a missing store, a damaged value or another standard exception with the defaults, while
 * saving reports failure through its result. Saves first wait for a turn on the key; reads take
 * none.
 */
#include "modules/epub_reader/services/epub_reader_settings_service.h"

#include "base/outside_json.h"
#include "modules/epub_reader/services/epub_key_chain.h"
#include "modules/epub_reader/services/epub_store_limits.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

QCoro::Task<EpubReaderSettings> EpubReaderSettingsService::getSettings()
{
    try {
        SpService *sp = SpService::ready();
        if (!sp)
            throw std::runtime_error("偏好存储不可用");
        // A key that was never written is no error: the defaults go back without the log lines
        // that the catch below writes for a damaged value.
        if (!sp->containsKey(settingsKey))
            co_return EpubReaderSettings{};
        // The store is outside input: a damaged value is refused before it is walked.
        std::string why;
        const Json parsed = parseStoredJson(sp->getString(settingsKey), EpubStoreLimits::maxSettingsChars, why);
        if (parsed.is_discarded())
            throw std::runtime_error(why);
        co_return EpubReaderSettings::fromJson(parsed);
    } catch (const std::exception &e) {
        LogUtils::printLog(tag, QStringLiteral("读取设置失败: ") + QString::fromUtf8(e.what()), {}, LogLevel::error);
        LogUtils::printErrorStack(tag + QStringLiteral(": ") + QString::fromUtf8(e.what()), {});
    }
    co_return EpubReaderSettings{};
}

QCoro::Task<bool> EpubReaderSettingsService::saveSettings(EpubReaderSettings settings)
{
    // The turn is a local of the coroutine, so it is held across the awaited write and given up
    // only when the save ends.
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(settingsKey);
    SpService *sp = SpService::ready();
    if (!sp) {
        LogUtils::printLog(tag, QStringLiteral("保存设置失败: 偏好存储不可用"), {}, LogLevel::error);
        co_return false;
    }
    const bool ok = co_await sp->setString(settingsKey, QString::fromStdString(settings.toJson().dump()));
    if (!ok)
        LogUtils::printLog(tag, QStringLiteral("保存设置失败: 存储写入失败"), {}, LogLevel::error);
    co_return ok;
}
