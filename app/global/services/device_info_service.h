#pragma once

#include "base/json.h"
#include "framework/lifecycle.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

/// The device record of the feedback forms.
struct DeviceInfo {
    QString deviceModel;
    /// Null when the package information could not be read at start-up.
    std::optional<QString> appVersion;
    QString platform;

    /// {"deviceModel", "appVersion", "platform"} in this order.
    Json toJson() const;
    bool operator==(const DeviceInfo &) const = default;
};

/// Holds the device record; registered lazily at start-up and built again after deletion.
class DeviceInfoService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit DeviceInfoService(QObject *parent = nullptr);

    /// The registered service; throws fw::ServiceNotFound when there is none.
    static DeviceInfoService &to();

    void onInit() override;

    /// The record, built on first use.
    QCoro::Task<DeviceInfo> getDeviceInfo();

private:
    void _initDeviceInfo();

    std::optional<DeviceInfo> m_info;
};
