#include "framework/platform/font_file_pages.h"

#include "framework/platform/still_release.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMutex>

#include <algorithm>
#include <vector>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace fw {

namespace {

struct Mapping {
    quintptr start = 0;
    quintptr end = 0;
    qint64 residentKb = 0;
};

bool isFontFile(const QByteArray &path)
{
    const QByteArray lower = path.toLower();
    for (const char *suffix : { ".ttc", ".otc", ".ttf", ".otf", ".pfb", ".pfa" }) {
        if (lower.endsWith(suffix))
            return true;
    }
    return false;
}

// How much of [start, end) this process has mapped, from /proc/self/pagemap (one entry of 8 bytes
// per page, bit 63 when the page is present): the page tables of these ranges only, where
// /proc/self/smaps walks those of every mapping (some 8 ms).
qint64 presentKb(int pagemap, quintptr start, quintptr end)
{
#if defined(Q_OS_LINUX)
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pagemap < 0 || page <= 0)
        return 0;
    constexpr qsizetype entriesPerRead = 4096;
    std::vector<quint64> entries(entriesPerRead);
    qint64 present = 0;
    for (quintptr at = start; at < end;) {
        const qsizetype count = qsizetype(std::min<quintptr>((end - at) / page, entriesPerRead));
        if (count <= 0)
            break;
        const ssize_t got
            = ::pread(pagemap, entries.data(), count * sizeof(quint64), off_t(at / page * sizeof(quint64)));
        if (got <= 0)
            break;
        const qsizetype read = got / qsizetype(sizeof(quint64));
        for (qsizetype i = 0; i < read; ++i)
            present += (entries[i] >> 63) & 1;
        at += quintptr(read) * page;
    }
    return present * page / 1024;
#else
    Q_UNUSED(pagemap);
    Q_UNUSED(start);
    Q_UNUSED(end);
    return 0;
#endif
}

// Registered from whichever thread loads a font first; read by the releases on the UI thread.
QMutex &embeddedLock()
{
    static QMutex lock;
    return lock;
}

QList<Mapping> &embeddedFonts()
{
    static QList<Mapping> fonts;
    return fonts;
}

// The read-only, private file mappings of font files, from /proc/self/maps, and the embedded fonts'
// whole pages, with what each holds. An embedded font counts only inside a read-only, private
// mapping of a file: released, its pages read back the same. Bounded: the file describes this
// process, and a process has some thousands of mappings at most.
QList<Mapping> fontMappings()
{
    QList<Mapping> out;
    QList<Mapping> embedded;
    {
        const QMutexLocker locker(&embeddedLock());
        embedded = embeddedFonts();
    }
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    constexpr int longestLine = 4096;
    constexpr int mostLines = 100'000;
    // A /proc file reports no size: read until a line comes back empty, never by atEnd().
    for (int i = 0; i < mostLines; ++i) {
        const QByteArray line = maps.readLine(longestLine);
        if (line.isEmpty())
            break;
        // "start-end perms offset device inode path": read-only, private, a file.
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.first().split('-');
        if (fields.size() < 6 || range.size() != 2 || fields.at(1) != "r--p" || !fields.at(5).startsWith('/'))
            continue;
        bool startOk = false;
        bool endOk = false;
        const Mapping m{ quintptr(range.at(0).toULongLong(&startOk, 16)),
            quintptr(range.at(1).toULongLong(&endOk, 16)) };
        if (!startOk || !endOk || m.end <= m.start)
            continue;
        if (isFontFile(fields.mid(5).join(' '))) {
            out.append(m);
            continue;
        }
        for (auto it = embedded.begin(); it != embedded.end();) {
            if (it->start >= m.start && it->end <= m.end) {
                out.append(*it);
                it = embedded.erase(it);
            } else {
                ++it;
            }
        }
    }
#if defined(Q_OS_LINUX)
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    for (Mapping &m : out)
        m.residentKb = presentKb(pagemap, m.start, m.end);
    if (pagemap >= 0)
        ::close(pagemap);
#endif
    return out;
}

} // namespace

void FontFilePages::addEmbedded(const char *data, qsizetype size)
{
#if defined(Q_OS_LINUX)
    const long page = ::sysconf(_SC_PAGESIZE);
    if (!data || size <= 0 || page <= 0)
        return;
    // The pages that hold nothing but the font: its neighbours in the module stay as they are.
    const quintptr start = (quintptr(data) + quintptr(page) - 1) & ~quintptr(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~quintptr(page - 1);
    if (end <= start)
        return;
    const QMutexLocker locker(&embeddedLock());
    for (const Mapping &m : std::as_const(embeddedFonts())) {
        if (m.start == start && m.end == end)
            return;
    }
    embeddedFonts().append(Mapping{ start, end });
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

void FontFilePages::releaseWhenStill(QObject *context, int checkMs, int stillMs, int watchMs)
{
    fw::releaseWhenStill(context, &FontFilePages::residentKb, &FontFilePages::release, checkMs, stillMs, watchMs);
}

qint64 FontFilePages::residentKb()
{
    qint64 total = 0;
    for (const Mapping &m : fontMappings())
        total += m.residentKb;
    return total;
}

qint64 FontFilePages::release()
{
    qint64 released = 0;
#if defined(Q_OS_LINUX)
    for (const Mapping &m : fontMappings()) {
        // A private, read-only mapping of an unchanged file: dropped pages read back the same.
        if (m.residentKb > 0 && ::madvise(reinterpret_cast<void *>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            released += m.residentKb;
    }
#endif
    return released;
}

} // namespace fw
