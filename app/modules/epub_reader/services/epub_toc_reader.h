#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// One entry of a book's table of contents that links somewhere, at any depth.
struct EpubTocEntry {
    QString label; ///< its text, white space simplified
    QString href; ///< as written, relative to the contents document
    int depth = 0; ///< 0 for a top-level entry, 1 for one nested in it, …
};

/// The linking entries of a contents document in document order (an entry before those nested
/// in it), at most a bound of them.
struct EpubToc {
    QList<EpubTocEntry> entries;
    /// Linking entries past the bound, counted but not kept.
    qsizetype leftOut = 0;
};

/// Reads contents documents as a stream, keeping only the entries (a document of a million
/// entries costs its bytes, not a tree of them). Throws EpubError on broken XML, nesting deeper
/// than 256 or more than a million elements, and on a document without its list.
class EpubTocReader {
public:
    /// EPUB 3 navigation document: the first nav whose epub:type names "toc", else the first nav;
    /// in it the first list and the lists nested in its items; of each item the first link (an
    /// item with only a heading span links nowhere and is left out, the items in it stay).
    static EpubToc readNav(const QByteArray &bytes, const QString &what, int maxEntries);
    /// EPUB 2 NCX: each navPoint of the first navMap at any depth, labelled by the first text of
    /// its first navLabel, linked by the src of its last content.
    static EpubToc readNcx(const QByteArray &bytes, const QString &what, int maxEntries);
};
