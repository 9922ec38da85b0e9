#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

#include <vector>

namespace testenv {

namespace {
QString g_root;
std::vector<std::function<void()>> &teardowns()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

QString sandboxRoot()
{
    return g_root;
}

void setSandboxRoot(const QString &root)
{
    g_root = root;
}

QString freshZorvikHome()
{
    const QString path = QDir(g_root).filePath(QStringLiteral("homes/") + QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    qputenv("ZORVIK_HOME", path.toUtf8());
    return path;
}

void atTeardown(std::function<void()> fn)
{
    teardowns().push_back(std::move(fn));
}

void runTeardowns()
{
    auto list = std::move(teardowns());
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)();
}

QString artefactDir(const QString &area)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artefacts/") + area);
    QDir().mkpath(path);
    return path;
}

} // namespace testenv
