#include "framework/platform/font_file_pages.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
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

// The read-only, private file mappings of font files, from /proc/self/smaps. Bounded: the file
// describes this process, and a process has some thousands of mappings at most.
QList<Mapping> fontMappings()
{
    QList<Mapping> out;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    constexpr int longestLine = 4096;
    constexpr int mostLines = 1'000'000;
    bool inFont = false;
    // A /proc file reports no size: read until a line comes back empty, never by atEnd().
    for (int i = 0; i < mostLines; ++i) {
        const QByteArray line = smaps.readLine(longestLine);
        if (line.isEmpty())
            break;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.first().endsWith(':')) {
            if (inFont && fields.first() == "Rss:" && fields.size() >= 2)
                out.last().residentKb = fields.at(1).toLongLong();
            continue;
        }
        // "start-end perms offset device inode path": read-only, private, a font file.
        inFont = false;
        const QList<QByteArray> range = fields.first().split('-');
        if (fields.size() < 6 || range.size() != 2 || fields.at(1) != "r--p" || !isFontFile(fields.mid(5).join(' ')))
            continue;
        bool startOk = false;
        bool endOk = false;
        const Mapping m{ quintptr(range.at(0).toULongLong(&startOk, 16)),
            quintptr(range.at(1).toULongLong(&endOk, 16)) };
        if (startOk && endOk && m.end > m.start) {
            out.append(m);
            inFont = true;
        }
    }
    return out;
}

} // namespace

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
