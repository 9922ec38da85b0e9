/*
 * Builds one device record and keeps it for later callers: onInit fills it at start-up, and
 * getDeviceInfo fills it only when that has not happened yet, then hands out a copy.
 */
#include "global/services/device_info_service.h"

#include "config/app_package_info.h"
#include "framework/container.h"

Json DeviceInfo::toJson() const
{
    Json out = Json::object();
    out["deviceModel"] = jsonwrite::text(deviceModel);
    out["appVersion"] = jsonwrite::text(appVersion);
    out["platform"] = jsonwrite::text(platform);
    return out;
}

DeviceInfoService::DeviceInfoService(QObject *parent) : QObject(parent) {}

DeviceInfoService &DeviceInfoService::to()
{
    return fw::Container::instance().find<DeviceInfoService>();
}

void DeviceInfoService::onInit()
{
    fw::Lifecycle::onInit();
    _initDeviceInfo();
}

void DeviceInfoService::_initDeviceInfo()
{
    const QString version = AppPackageInfo::current().version;
    // An empty version string is stored as null, which the record uses for a version that could
    // not be read.
    m_info = DeviceInfo{QStringLiteral("Linux Device"), version.isEmpty() ? std::nullopt : std::optional(version),
                        QStringLiteral("linux")};
}

QCoro::Task<DeviceInfo> DeviceInfoService::getDeviceInfo()
{
    if (!m_info)
        _initDeviceInfo();
    co_return *m_info;
}
