#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class EpubArchive;

/// A whole book as the strict reader finds it.
struct EpubPackage {
    struct Chapter {
        QString label;
        std::optional<QString> fragment;
        QString html;
        QString entry; ///< the archive entry the chapter's text is in
    };
    QString title;
    QStringList creators;
    std::optional<QString> description;
    QStringList publishers, subjects, languages, rights, sources, dates, contributors, identifiers;
    QImage cover;
    QList<Chapter> chapters; ///< top-level entries of the table of contents
    /// Contents entries past the chapter bound, left out.
    qsizetype chaptersLeftOut = 0;
};

/// The strict reader: container → package document → EPUB 3 navigation document, or the EPUB 2
/// NCX. Fails (EpubError) on anything it cannot read completely: a missing part, broken XML, a
/// link with a character outside ASCII or a bad escape ("percent encoding" in the message), or a
/// link to a file the manifest does not list.
class EpubPackageReader {
public:
    /// `withText` false: the chapters' files are checked to be there but not read (their `html`
    /// stays empty), for a caller that needs the record only.
    /// `keepArchive`: receives the opened archive, for reading the chapters' texts later (the
    /// cover is then left unread: the reader does not show it).
    static EpubPackage read(
        const QString &filePath, bool withText = true, std::unique_ptr<EpubArchive> *keepArchive = nullptr);
    /// The path a link names once its escapes are decoded; throws on a non-ASCII or bad escape.
    static QString decodeLink(const QString &href);
};
