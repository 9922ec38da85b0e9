#pragma once

#include <QMap>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// What the device says about itself, as the identity headers carry it.
struct DeviceInfoData {
    QString deviceName;
    QString systemVersion;
    QString deviceModel;

    bool operator==(const DeviceInfoData &) const = default;
};

/// Reads the device information once and keeps it for the process; the HTTP client puts it into
/// every request's "device-name", "device-model" and "platform-system-version" headers.
class DeviceInfoUtils {
public:
    /// The raw facts the platform reports. A reader that throws stands for a failing facility.
    struct PlatformFacts {
        QString computerName;
        QString productName;
        QString kernelVersion;
    };
    using FactsReader = std::function<PlatformFacts()>;

    static DeviceInfoUtils &instance();

    /// The cached record, read on first use. Never throws: a failing read gives (and keeps) the
    /// fallback record "Unknown Device" / "Unknown" / "Unknown".
    QCoro::Task<DeviceInfoData> getDeviceInfo();
    /// "deviceName", "deviceModel" and "systemVersion", each URI-component encoded.
    QCoro::Task<QMap<QString, QString>> getDeviceInfoHeaders();
    /// The header map without waiting (reads the device on first use).
    const QMap<QString, QString> &deviceInfoHeaders();

    /// encodeURIComponent: UTF-8 bytes, letters, digits and - _ . ! ~ * ' ( ) kept, every other
    /// byte as % and two upper-case hexadecimal digits.
    static QString encodeUriComponent(const QString &text);

    /// Replaces the platform reader and forgets the cache (tests). An empty reader restores QSysInfo.
    void setFactsReader(FactsReader reader);

private:
    DeviceInfoUtils() = default;

    const DeviceInfoData &cachedInfo();
    DeviceInfoData _getLinuxDeviceInfo();
    static DeviceInfoData _fallbackDeviceInfo();
    static PlatformFacts readSysInfo();

    FactsReader m_reader;
    std::optional<DeviceInfoData> m_info;
    std::optional<QMap<QString, QString>> m_headers;
};
