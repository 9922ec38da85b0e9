#pragma once

#include "framework/log_sink.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <vector>

namespace testsupport {

struct ModuleLogLine {
    QString message;
    fw::LogSeverity level;
};

/// Points a lazily loaded module's loader at a path (`variable`; empty: the module beside app.so)
/// and collects the lines logged under `tag`; puts both back afterwards.
template <typename Module> class ModuleLoaderFixture : public ::testing::Test {
protected:
    ModuleLoaderFixture(const char *variable, const char *tag) : m_variable(variable), m_tag(QString::fromLatin1(tag))
    {
    }

    void useModule(const QString &path)
    {
        if (path.isEmpty())
            qunsetenv(m_variable);
        else
            qputenv(m_variable, QFile::encodeName(path));
        Module::resetForTests();
    }

    void SetUp() override
    {
        fw::setTaggedLogWriter(
            [this](const QString &tag, const QString &message, const QString &, fw::LogSeverity level) {
                if (tag == m_tag)
                    lines.push_back({ message, level });
            });
    }

    void TearDown() override
    {
        fw::setTaggedLogWriter({});
        useModule({});
    }

    std::vector<ModuleLogLine> lines;

private:
    const char *m_variable;
    QString m_tag;
};

/// The ways a module file can be unusable, with what its one log line must say: missing, not a
/// library (a file written in `dir`), a library without `entry` (app.so itself, found from
/// `inApp`, any address inside it).
struct UnusableModule {
    const char *name;
    QString path;
    QString reason;
};

inline QList<UnusableModule> unusableModules(
    const QTemporaryDir &dir, const QString &fileName, const QString &entry, const void *inApp)
{
    const QString notALibrary = dir.filePath(fileName);
    QFile garbage(notALibrary);
    if (garbage.open(QIODevice::WriteOnly))
        garbage.write("not an ELF file");
    garbage.close();
    Dl_info info{};
    EXPECT_TRUE(::dladdr(inApp, &info));
    return {
        { "missing", dir.filePath(QStringLiteral("absent/") + fileName), QStringLiteral("找不到模块") },
        { "not a library", notALibrary, QStringLiteral("模块加载失败") },
        { "a library without the entry", QString::fromLocal8Bit(info.dli_fname),
            QStringLiteral("模块不提供 ") + entry },
    };
}

} // namespace testsupport
