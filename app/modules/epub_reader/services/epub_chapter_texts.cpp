/*
 * Gives out chapter HTML by chapter number, reading each archive entry on first need and keeping
 * the text until it is released. Texts and errors are kept by entry name, so chapters that share a
 * file share one read. One mutex covers the archive and all the bookkeeping, which lets several
 * threads ask although EpubArchive itself is not for sharing.
 */
#include "modules/epub_reader/services/epub_chapter_texts.h"

#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_text_decoding.h"

EpubChapterTexts::EpubChapterTexts(std::unique_ptr<EpubArchive> archive, QStringList entries)
    : m_archive(std::move(archive)), m_entries(std::move(entries))
{
}

EpubChapterTexts::~EpubChapterTexts() = default;

QString EpubChapterTexts::html(int chapter)
{
    QMutexLocker lock(&m_mutex);
    if (chapter < 0 || chapter >= m_entries.size())
        throw EpubError("no such chapter: " + std::to_string(chapter));
    const QString &entry = m_entries[chapter];
    if (const auto text = m_texts.constFind(entry); text != m_texts.constEnd())
        return *text;
    // A failed entry is not tried again: later calls throw the same message as an EpubError.
    if (const auto error = m_errors.constFind(entry); error != m_errors.constEnd())
        throw EpubError(error->toStdString());
    // Held while reading: a second caller of the same entry waits for this read, not a new one.
    try {
        // Counted before the read, so failed tries are included.
        ++m_reads;
        const QString text = EpubTextDecoding::decodeChapter(m_archive->read(entry));
        m_texts.insert(entry, text);
        return text;
    } catch (const std::exception &e) {
        m_errors.insert(entry, QString::fromUtf8(e.what()));
        throw;
    }
}

// A quick look at a chapter's start, which keeps nothing and reports no error: empty text means
// "use html". It serves only unread entries at least twice as long as the piece; for 4096 bytes,
// one of 8191 is turned down.
QString EpubChapterTexts::opening(int chapter, qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    if (chapter < 0 || chapter >= m_entries.size() || bytes <= 0)
        return {};
    const QString &entry = m_entries[chapter];
    if (m_texts.contains(entry) || m_errors.contains(entry) || m_archive->declaredSize(entry) < 2 * bytes)
        return {};
    try {
        QByteArray head = m_archive->readOpening(entry, bytes);
        // Only UTF-8 (declared or not) can be cut at any '>' byte and decoded alone.
        const std::optional<QString> declared = EpubTextDecoding::declaredEncoding(head);
        if (declared && declared->compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
            return {};
        const qsizetype tagEnd = head.lastIndexOf('>');
        if (tagEnd < 0)
            return {};
        // Drops the unfinished tail: "<p>ab</p><p>c" becomes "<p>ab</p><p>".
        head.truncate(tagEnd + 1);
        return EpubTextDecoding::strictUtf8(head).value_or(QString());
    } catch (const std::exception &) {
        return {};
    }
}

// Frees the text but remembers that it was read, so isRead stays true; the next html call reads
// the entry again. A kept error stays.
void EpubChapterTexts::release(int chapter)
{
    QMutexLocker lock(&m_mutex);
    if (chapter < 0 || chapter >= m_entries.size())
        return;
    if (m_texts.remove(m_entries[chapter]) > 0)
        m_released.insert(m_entries[chapter]);
}

bool EpubChapterTexts::isRead(int chapter) const
{
    QMutexLocker lock(&m_mutex);
    if (chapter < 0 || chapter >= m_entries.size())
        return false;
    const QString &entry = m_entries[chapter];
    return m_texts.contains(entry) || m_errors.contains(entry) || m_released.contains(entry);
}

qsizetype EpubChapterTexts::heldChars() const
{
    QMutexLocker lock(&m_mutex);
    qsizetype chars = 0;
    for (const QString &text : m_texts)
        chars += text.size();
    return chars;
}

qint64 EpubChapterTexts::declaredBytes() const
{
    QMutexLocker lock(&m_mutex);
    qint64 bytes = 0;
    QSet<QString> seen;
    // Counts a shared entry once, and a missing one, declared as -1, as 0.
    for (const QString &entry : m_entries)
        if (!seen.contains(entry)) {
            seen.insert(entry);
            bytes += qMax<qint64>(0, m_archive->declaredSize(entry));
        }
    return bytes;
}

int EpubChapterTexts::entryReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_reads;
}
