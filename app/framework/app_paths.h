#pragma once

#include <QString>

namespace fw {

/// The app's data folders. `ZORVIK_HOME` overrides the root (tests always set it); otherwise the
/// root is the platform's application data location. The root holds `support/` (preferences, the
/// session-token file, logs), `documents/` (speech cache, voices, books) and `temp/`.
class AppPaths {
public:
    static QString root();
    static QString supportDir();
    static QString documentsDir();
    static QString tempDir();

private:
    static QString ensured(const QString &sub);
};

} // namespace fw
