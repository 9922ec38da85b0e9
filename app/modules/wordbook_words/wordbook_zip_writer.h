#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/// Writes ZIP archives through QuaZip in the formats module (loaded on first use).
namespace WordbookZipWriter {
/// One entry: its name (stored as UTF-8) and its bytes.
using Entry = QPair<QString, QByteArray>;

/// The archive of `entries`, each with file mode 644 and the writer's default compression, in
/// memory. Throws std::runtime_error when the archive cannot be made.
QByteArray build(const QList<Entry> &entries);

/// The entries of an archive in order (tests and checks). Throws std::runtime_error on a broken one.
QList<Entry> read(const QByteArray &archive);
/// The file mode of every entry, in order.
QList<int> modes(const QByteArray &archive);
} // namespace WordbookZipWriter
