#pragma once

#include <QString>

/// The application's package information, read once at start-up and kept for the process.
struct AppPackageInfo {
    QString packageName;
    /// The version name: the build's version up to the first "+".
    QString version;
    QString buildNumber;
    /// Store the package came from; may be empty.
    QString installerStore;
    /// Signing certificate digest of the build; empty on desktop builds.
    QString buildSignature;

    /// The values compiled into this build (package_info.h).
    static AppPackageInfo fromBuild();
    /// The values in use; `fromBuild()` until something sets others.
    static const AppPackageInfo &current();
    /// Replaces the values in use (start-up, tests).
    static void setCurrent(AppPackageInfo info);
};
