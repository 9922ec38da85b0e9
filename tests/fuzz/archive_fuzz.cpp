// Any bytes as a voice archive: refused or unpacked inside its folder, never beyond its limits.
#include "global/services/tts/model_archive.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Small limits keep every run fast; the checks are the same as for a real voice.
ModelArchiveLimits limits()
{
    ModelArchiveLimits l;
    l.maxTotalBytes = 4 * 1024 * 1024;
    l.maxEntryBytes = 2 * 1024 * 1024;
    l.maxEntries = 200;
    l.reserveBytes = 0;
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir parent;
    const QString target = parent.path() + QStringLiteral("/voice");
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const ModelArchiveResult result = extractModelArchiveFromMemory(bytes, target, limits());
    if (result.bytesWritten > limits().maxTotalBytes)
        __builtin_trap();
    // Nothing may appear beside the target folder.
    if (QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) != QStringList{ "voice" })
        __builtin_trap();
    QDirIterator it(
        target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || info.size() > limits().maxEntryBytes)
            __builtin_trap();
    }
    return 0;
}
