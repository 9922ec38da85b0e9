/*
 * Keeps one process-wide set of package values, filled from the build's macros on first use and
 * replaceable only as a whole.
 */
#include "config/app_package_info.h"

#include "package_info.h"

namespace {
AppPackageInfo &appPackageInfoSlot()
{
    static AppPackageInfo info = AppPackageInfo::fromBuild();
    return info;
}
} // namespace

AppPackageInfo AppPackageInfo::fromBuild()
{
    AppPackageInfo info;
    info.packageName = QStringLiteral(ZORVIK_PACKAGE_NAME);
    // Keeps the text before the first plus: "1.4.2+87" gives "1.4.2", and a version without a plus
    // stays whole.
    info.version = QStringLiteral(ZORVIK_VERSION).section(QLatin1Char('+'), 0, 0);
    info.buildNumber = QStringLiteral(ZORVIK_BUILD_NUMBER);
    info.installerStore = QStringLiteral(ZORVIK_INSTALLER_STORE);
    info.buildSignature = QStringLiteral(ZORVIK_BUILD_SIGNATURE);
    return info;
}

const AppPackageInfo &AppPackageInfo::current()
{
    return appPackageInfoSlot();
}

void AppPackageInfo::setCurrent(AppPackageInfo info)
{
    appPackageInfoSlot() = std::move(info);
}
