#pragma once

#include "framework/platform/formats_module.h"
#include "framework/platform/keyring_module.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

/// While it lives, a module's loader looks for a file that does not exist, as on a machine where
/// the module is missing; afterwards it looks beside app.so again. Whatever a test needs of the
/// module is made before this is.
template <typename Module> class MissingModule {
public:
    MissingModule(const char *variable, const QString &fileName)
        : m_variable(variable), m_path(m_dir.filePath(QStringLiteral("absent/") + fileName))
    {
        qputenv(m_variable, QFile::encodeName(m_path));
        Module::resetForTests();
    }
    ~MissingModule()
    {
        qunsetenv(m_variable);
        Module::resetForTests();
    }
    MissingModule(const MissingModule &) = delete;
    MissingModule &operator=(const MissingModule &) = delete;

    const QString &path() const { return m_path; }

private:
    const char *m_variable;
    QTemporaryDir m_dir;
    QString m_path;
};

/// formats.so missing: no archive can be opened or written.
class MissingFormatsModule : public MissingModule<fw::FormatsModule> {
public:
    MissingFormatsModule() : MissingModule("ZORVIK_FORMATS_MODULE", QStringLiteral("formats.so")) { }
};

/// keyring.so missing: the desktop keyring never answers.
class MissingKeyringModule : public MissingModule<fw::KeyringModule> {
public:
    MissingKeyringModule() : MissingModule("ZORVIK_KEYRING_MODULE", QStringLiteral("keyring.so")) { }
};

} // namespace testsupport
