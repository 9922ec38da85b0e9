#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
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

bool savePng(const QImage &image, const QString &path)
{
    // Qt's PNG writer maps quality q to zlib level (100 - q) * 9 / 91: 85 is level 1.
    constexpr int fastestCompression = 85;
    QSaveFile file(path);
    if (image.isNull() || !file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    writer.setQuality(fastestCompression);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool savePng(const QPixmap &pixmap, const QString &path)
{
    return savePng(pixmap.toImage(), path);
}

} // namespace testenv
