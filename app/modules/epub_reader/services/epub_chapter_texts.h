#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class EpubArchive;

/// The chapter texts of one open book, each read from the book's archive the first time it is
/// asked for and kept: an entry several chapters name is read and decoded once, and the archive's
/// total limit sees each entry once. Safe to use from several threads (reads take turns).
class EpubChapterTexts {
public:
    /// `entries`: the archive entry of each chapter, in chapter order.
    EpubChapterTexts(std::unique_ptr<EpubArchive> archive, QStringList entries);
    ~EpubChapterTexts();

    int count() const { return int(m_entries.size()); }
    /// The chapter's HTML. Blocks while its entry is read: call it on a worker. Throws EpubError
    /// when the entry cannot be read (again on every later call, without reading it again).
    QString html(int chapter);
    /// What the chapter's HTML opens with: about its first `bytes` bytes, ended after a tag, for a
    /// first page that need not wait for a long chapter. Null when the chapter's entry is not much
    /// longer than that, is already read, is not UTF-8 or cannot be read there (`html` then tells).
    /// Neither kept nor counted as a read.
    QString opening(int chapter, qint64 bytes);
    /// The archive entry the chapter's text comes from (chapters may share one).
    QString entryOf(int chapter) const
    {
        return chapter >= 0 && chapter < m_entries.size() ? m_entries[chapter] : QString();
    }
    /// Lets go of the chapter's HTML once its reader keeps what it made of it (the plain text): a
    /// book's HTML is not held beside its text. A later `html` reads the entry again.
    void release(int chapter);
    /// Whether the chapter's entry has been read (or found unreadable).
    bool isRead(int chapter) const;
    /// Characters of HTML held now (what the open book costs besides its text).
    qsizetype heldChars() const;
    /// Bytes of HTML the chapters' entries declare, each entry once.
    qint64 declaredBytes() const;
    /// Entries read from the archive so far.
    int entryReads() const;

private:
    mutable QMutex m_mutex;
    std::unique_ptr<EpubArchive> m_archive;
    QStringList m_entries;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_errors;
    QSet<QString> m_released;
    int m_reads = 0;
};
