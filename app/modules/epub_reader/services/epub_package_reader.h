#pragma once

#include "modules/epub_reader/models/epub_chapter_model.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class EpubArchive;

/// A whole book as the strict reader finds it.
struct EpubPackage {
    /// One file of the reading order, named there once or more.
    struct Chapter {
        QString label; ///< the first contents entry's that links to it, else its own title
        std::optional<QString> id; ///< its manifest item's id
        QString html;
        QString entry; ///< the archive entry the chapter's text is in
    };
    QString title;
    QStringList creators;
    std::optional<QString> description;
    QStringList publishers, subjects, languages, rights, sources, dates, contributors, identifiers;
    QImage cover;
    QList<Chapter> chapters; ///< the reading order, each file once
    /// Reading-order entries past the chapter bound, left out.
    qsizetype chaptersLeftOut = 0;
    /// The table of contents at every depth, each entry linked to its chapter.
    QList<EpubContentsEntry> contents;
    /// What the reader passed over (a contents document that leads nowhere, links to no file
    /// of the reading order), for the log.
    QStringList warnings;
};

/// The strict reader: container → package document → its reading order (the chapters) and its
/// table of contents (the EPUB 3 navigation document, or the EPUB 2 NCX when the navigation
/// leads nowhere, and the other way round), which names the chapters. Fails (EpubError) on a
/// missing part, broken XML of the container or the package, or a contents link with a
/// character outside ASCII or a bad escape ("percent encoding" in the message). Contents links
/// to no file of the reading order are dropped (one warning).
class EpubPackageReader {
public:
    /// `withText` false: the chapters' files are not read (their `html` stays empty) except the
    /// few small ones no contents entry names, whose own titles name them (none of them for a
    /// caller that keeps no archive: it needs the record only).
    /// `keepArchive`: receives the opened archive, for reading the chapters' texts later (the
    /// cover is then left unread: the reader does not show it).
    static EpubPackage read(
        const QString &filePath, bool withText = true, std::unique_ptr<EpubArchive> *keepArchive = nullptr);
    /// The path a link names once its escapes are decoded; throws on a non-ASCII or bad escape.
    static QString decodeLink(const QString &href);
};
