#pragma once

#include "modules/epub_reader/models/epub_book_model.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <optional>

/// Puts one EPUB file on the shelf: checks it, copies it under a temporary name, parses the copy,
/// makes sure the reader can open it and stores its record, the copy taking its own name then.
/// Nothing is left behind by a refused import; what a crash leaves is removed at the next start
/// (`removeLeftovers`). The shelf's import and a downloaded book both come this way.
class EpubImportService {
public:
    static inline const QString tag = QStringLiteral("EpubImportService");

    struct Outcome {
        /// The stored book; none when the import failed.
        std::optional<EpubBookModel> book;
        /// The error toast's text when it failed.
        QString error;
        /// A warning to show beside the success (chapters left out), or empty.
        QString warning;
    };

    /// Imports the file at `sourcePath` (which stays where it is).
    static QCoro::Task<Outcome> importFile(QString sourcePath);
    /// The shelf's book whose copy holds the same bytes as the file at `path`, else the file
    /// imported: a file opened again (a downloaded book) is one book, not one per opening.
    static QCoro::Task<Outcome> shelve(QString path);

    /// Removes the copies and covers that no record names and that are older than every import
    /// running now (a crashed import's); how many files went.
    static QCoro::Task<int> removeLeftovers();
    /// When the oldest import running now started (none while none runs).
    static std::optional<QDateTime> oldestRunningImport();
};
