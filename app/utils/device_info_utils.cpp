/*
 * Turns the host name, product name and kernel version into a record without empty fields, and
 * that record into percent-encoded values for HTTP headers. Both are computed on first demand and
 * kept in the single instance. The coroutine methods have nothing to wait for; they hand out
 * copies of the cached values. The caches are filled without a lock, so calls belong on one
 * thread.
 */
#include "utils/device_info_utils.h"

#include <QSysInfo>
#include <QUrl>

DeviceInfoUtils &DeviceInfoUtils::instance()
{
    static DeviceInfoUtils utils;
    return utils;
}

DeviceInfoUtils::PlatformFacts DeviceInfoUtils::readSysInfo()
{
    return PlatformFacts{QSysInfo::machineHostName(), QSysInfo::prettyProductName(), QSysInfo::kernelVersion()};
}

DeviceInfoData DeviceInfoUtils::_fallbackDeviceInfo()
{
    return DeviceInfoData{QStringLiteral("Unknown Device"), QStringLiteral("Unknown"), QStringLiteral("Unknown")};
}

DeviceInfoData DeviceInfoUtils::_getLinuxDeviceInfo()
{
    const PlatformFacts facts = m_reader ? m_reader() : readSysInfo();
    const QString product = facts.productName.trimmed();
    const QString kernel = facts.kernelVersion.trimmed();

    DeviceInfoData info;
    info.deviceName = facts.computerName.trimmed().isEmpty() ? QStringLiteral("Linux PC") : facts.computerName;
    info.deviceModel = product.isEmpty() ? QStringLiteral("Linux") : facts.productName;
    // Product "Debian 12" and kernel "6.1" give "Debian 12 (6.1)"; if only one of them is known it
    // stands alone, and with neither the text is "Unknown".
    if (product.isEmpty())
        info.systemVersion = kernel.isEmpty() ? QStringLiteral("Unknown") : kernel;
    else if (kernel.isEmpty())
        info.systemVersion = facts.productName;
    else
        info.systemVersion = facts.productName + QStringLiteral(" (") + kernel + QLatin1Char(')');
    return info;
}

const DeviceInfoData &DeviceInfoUtils::cachedInfo()
{
    if (!m_info) {
        try {
            m_info = _getLinuxDeviceInfo();
        } catch (...) {
            // The fallback fills the cache as well, so a failing reader is not called again until
            // setFactsReader clears it.
            m_info = _fallbackDeviceInfo();
        }
    }
    return *m_info;
}

QCoro::Task<DeviceInfoData> DeviceInfoUtils::getDeviceInfo()
{
    co_return cachedInfo();
}

// The returned reference stays valid until setFactsReader resets the map; copy the map if it must
// live longer.
const QMap<QString, QString> &DeviceInfoUtils::deviceInfoHeaders()
{
    if (!m_headers) {
        const DeviceInfoData &info = cachedInfo();
        m_headers = QMap<QString, QString>{{QStringLiteral("deviceName"), encodeUriComponent(info.deviceName)},
                                           {QStringLiteral("deviceModel"), encodeUriComponent(info.deviceModel)},
                                           {QStringLiteral("systemVersion"), encodeUriComponent(info.systemVersion)}};
    }
    return *m_headers;
}

QCoro::Task<QMap<QString, QString>> DeviceInfoUtils::getDeviceInfoHeaders()
{
    co_return deviceInfoHeaders();
}

// Makes a host name with spaces or non-ASCII letters fit for a header: "Unknown Device" becomes
// "Unknown%20Device". The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString DeviceInfoUtils::encodeUriComponent(const QString &text)
{
    // Qt keeps ALPHA, DIGIT and "-._~" already; encodeURIComponent also keeps "!*'()".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

void DeviceInfoUtils::setFactsReader(FactsReader reader)
{
    m_reader = std::move(reader);
    // Both caches are cleared together, since the headers are derived from the record and would
    // otherwise keep the old reader's values.
    m_info.reset();
    m_headers.reset();
}
