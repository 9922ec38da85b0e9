/*
 * Unpacks a tar.bz2 archive, given by path or held in memory, by passing it with the caller's
 * limits to the formats module and copying the outcome into a ModelArchiveResult.
 */
#include "global/services/tts/model_archive.h"

#include "framework/platform/formats_module.h"

#include <QByteArray>
#include <QFile>

namespace {

// libarchive lives in the formats module: starting the app never maps it.
ModelArchiveResult extract(
    const QByteArray &source, bool inMemory, const QString &targetDir, const ModelArchiveLimits &limits)
{
    ModelArchiveResult result;
    fw::FormatsModule *formats = fw::FormatsModule::instance();
    // Without the module nothing is unpacked: success keeps its default of false and the error
    // text carries the module's path.
    if (!formats) {
        result.error = QStringLiteral("无法打开压缩包: 解压模块未能加载 (") + fw::FormatsModule::modulePath()
            + QStringLiteral(")");
        return result;
    }
    const fw::TarLimits bounds{ limits.maxTotalBytes, limits.maxEntryBytes, limits.maxEntries, limits.reserveBytes };
    const fw::TarResult done = formats->extractTarBz2(source, inMemory, targetDir, bounds);
    result.success = done.success;
    result.error = done.error;
    result.bytesWritten = done.bytesWritten;
    return result;
}

} // namespace

ModelArchiveResult extractModelArchive(
    const QString &archivePath, const QString &targetDir, const ModelArchiveLimits &limits)
{
    // The path travels as bytes in the platform's file-name encoding; false marks the source as a
    // name, not as archive content.
    return extract(QFile::encodeName(archivePath), false, targetDir, limits);
}

ModelArchiveResult extractModelArchiveFromMemory(
    const QByteArray &bytes, const QString &targetDir, const ModelArchiveLimits &limits)
{
    return extract(bytes, true, targetDir, limits);
}
