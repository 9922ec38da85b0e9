#pragma once

#include "framework/platform/formats_module.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

/// While it lives, the formats module's loader looks for a file that does not exist, as on a
/// machine where formats.so is missing; afterwards it looks beside app.so again. Archives a test
/// needs are built before it is made.
class MissingFormatsModule {
public:
    MissingFormatsModule() : m_path(m_dir.filePath(QStringLiteral("absent/formats.so")))
    {
        qputenv("ZORVIK_FORMATS_MODULE", QFile::encodeName(m_path));
        fw::FormatsModule::resetForTests();
    }
    ~MissingFormatsModule()
    {
        qunsetenv("ZORVIK_FORMATS_MODULE");
        fw::FormatsModule::resetForTests();
    }
    MissingFormatsModule(const MissingFormatsModule &) = delete;
    MissingFormatsModule &operator=(const MissingFormatsModule &) = delete;

    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace testsupport
