/*
 * Reads the process's own mappings and page tables from /proc, and gives page ranges back to the
 * kernel. fileMappings supplies the address ranges, pagesHeld measures them, and dropPages empties
 * one. The functions share no state, so a caller may keep the ranges and measure them again as
 * long as the mappings stay where they are. Measure before dropping: dropPages itself does not
 * look for written pages.
 */
#include "framework/platform/mapped_pages.h"

#include <QFile>

#include <algorithm>
#include <vector>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace fw {

QList<MapsLine> fileMappings()
{
    QList<MapsLine> out;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    constexpr int longestLine = 4096;
    constexpr int mostLines = 100'000;
    // A /proc file reports no size: read until a line comes back empty, never by atEnd().
    for (int i = 0; i < mostLines; ++i) {
        const QByteArray text = maps.readLine(longestLine);
        if (text.isEmpty())
            break;
        // "start-end perms offset device inode path".
        const QList<QByteArray> fields = text.simplified().split(' ');
        // Inode 0 marks memory with no file behind it, such as [heap] or [stack]; unnamed mappings
        // have only five fields.
        if (fields.size() < 6 || fields.at(4) == "0")
            continue;
        const QList<QByteArray> range = fields.first().split('-');
        if (range.size() != 2)
            continue;
        bool startOk = false;
        bool endOk = false;
        // Splitting cut a path at its spaces, so everything from the sixth field on is joined
        // again.
        MapsLine line{ quintptr(range.at(0).toULongLong(&startOk, 16)), quintptr(range.at(1).toULongLong(&endOk, 16)),
            fields.at(1), fields.at(3) + ' ' + fields.at(4), fields.mid(5).join(' ') };
        if (startOk && endOk && line.end > line.start)
            out.append(std::move(line));
    }
    return out;
}

QList<PagesHeld> pagesHeld(const QList<QPair<quintptr, quintptr>> &ranges)
{
    QList<PagesHeld> out;
#if defined(Q_OS_LINUX)
    const long page = ::sysconf(_SC_PAGESIZE);
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0 || page <= 0) {
        if (pagemap >= 0)
            ::close(pagemap);
        // One zeroed entry per range, since callers match answers to ranges by position.
        return QList<PagesHeld>(ranges.size());
    }
    constexpr qsizetype entriesPerRead = 4096;
    std::vector<quint64> entries(entriesPerRead);
    for (const auto &[start, end] : ranges) {
        PagesHeld held;
        qint64 present = 0;
        for (quintptr at = start; at < end;) {
            const qsizetype count = qsizetype(std::min<quintptr>((end - at) / page, entriesPerRead));
            if (count <= 0)
                break;
            // One 8-byte entry per virtual page: with 4096-byte pages, address 0x7000 is page 7,
            // read at offset 56.
            const ssize_t got
                = ::pread(pagemap, entries.data(), count * sizeof(quint64), off_t(at / page * sizeof(quint64)));
            if (got <= 0)
                break;
            const qsizetype read = got / qsizetype(sizeof(quint64));
            for (qsizetype i = 0; i < read; ++i) {
                const bool isPresent = (entries[i] >> 63) & 1;
                present += isPresent ? 1 : 0;
                if (isPresent && !((entries[i] >> 61) & 1))
                    held.written = true;
            }
            at += quintptr(read) * page;
        }
        held.residentKb = present * page / 1024;
        out.append(held);
    }
    ::close(pagemap);
#else
    out.resize(ranges.size());
#endif
    return out;
}

// `start` must be page-aligned, or madvise refuses and this returns false. Written private copies
// in the range are lost.
bool dropPages(quintptr start, quintptr end)
{
#if defined(Q_OS_LINUX)
    return ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED) == 0;
#else
    Q_UNUSED(start);
    Q_UNUSED(end);
    return false;
#endif
}

} // namespace fw
