#pragma once

#include <QString>

/// File-system helpers shared by the services.
class FileUtils {
public:
    /// The application directory (ZORVIK_HOME/support or the platform's data folder); the app's
    /// temporary folder when that cannot be made, and the system temporary folder as a last resort.
    static QString getAppDirectory();
};
