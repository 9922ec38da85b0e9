#include "framework/platform/module_pages.h"

#include "framework/platform/still_release.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <vector>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace fw {

namespace {

struct ModuleMapping {
    quintptr start = 0;
    quintptr end = 0;
    qint64 residentKb = 0;
    bool written = false;
};

struct MapsLine {
    quintptr start = 0;
    quintptr end = 0;
    QByteArray perms;
    QByteArray file; // "device inode"
};

// One line of /proc/self/maps: "start-end perms offset device inode path".
bool parseMapsLine(const QByteArray &text, MapsLine *line)
{
    const QList<QByteArray> fields = text.simplified().split(' ');
    if (fields.size() < 6)
        return false;
    const QList<QByteArray> range = fields.first().split('-');
    bool startOk = false;
    bool endOk = false;
    if (range.size() != 2)
        return false;
    *line = MapsLine{ quintptr(range.at(0).toULongLong(&startOk, 16)), quintptr(range.at(1).toULongLong(&endOk, 16)),
        fields.at(1), fields.at(3) + ' ' + fields.at(4) };
    return startOk && endOk && line->end > line->start && fields.at(4) != "0";
}

#if defined(Q_OS_LINUX)
// Present pages of [start, end) from /proc/self/pagemap (8 bytes a page: bit 63 present, bit 61 a
// page of the file rather than a private copy someone wrote).
void lookAtPages(int pagemap, ModuleMapping &m)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pagemap < 0 || page <= 0)
        return;
    constexpr qsizetype entriesPerRead = 4096;
    std::vector<quint64> entries(entriesPerRead);
    qint64 present = 0;
    for (quintptr at = m.start; at < m.end;) {
        const qsizetype count = qsizetype(std::min<quintptr>((m.end - at) / page, entriesPerRead));
        if (count <= 0)
            break;
        const ssize_t got
            = ::pread(pagemap, entries.data(), count * sizeof(quint64), off_t(at / page * sizeof(quint64)));
        if (got <= 0)
            break;
        const qsizetype read = got / qsizetype(sizeof(quint64));
        for (qsizetype i = 0; i < read; ++i) {
            const bool isPresent = (entries[i] >> 63) & 1;
            present += isPresent ? 1 : 0;
            if (isPresent && !((entries[i] >> 61) & 1))
                m.written = true;
        }
        at += quintptr(read) * page;
    }
    m.residentKb = present * page / 1024;
}
#endif

// The module's mappings that are only read or run, found once from the one holding this code: the
// module is never unloaded, so they stay where they are. Bounded: the file describes this process,
// and a process has some thousands of mappings at most.
QList<ModuleMapping> findModuleMappings()
{
    QList<ModuleMapping> out;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    constexpr int longestLine = 4096;
    constexpr int mostLines = 100'000;
    const auto self = reinterpret_cast<quintptr>(&findModuleMappings);
    QList<MapsLine> lines;
    QByteArray module;
    // A /proc file reports no size: read until a line comes back empty, never by atEnd().
    for (int i = 0; i < mostLines; ++i) {
        const QByteArray text = maps.readLine(longestLine);
        if (text.isEmpty())
            break;
        MapsLine line;
        if (!parseMapsLine(text, &line))
            continue;
        if (self >= line.start && self < line.end)
            module = line.file;
        lines.append(line);
    }
    for (const MapsLine &line : std::as_const(lines)) {
        if (!module.isEmpty() && line.file == module && (line.perms == "r--p" || line.perms == "r-xp"))
            out.append(ModuleMapping{ line.start, line.end });
    }
    return out;
}

// The mappings with what each holds now, read from the page tables alone (a walk of the module's
// entries in /proc/self/pagemap, no parse of the maps): cheap enough to look often.
QList<ModuleMapping> moduleMappings()
{
    static const QList<ModuleMapping> found = findModuleMappings();
    QList<ModuleMapping> out = found;
#if defined(Q_OS_LINUX)
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    for (ModuleMapping &m : out)
        lookAtPages(pagemap, m);
    if (pagemap >= 0)
        ::close(pagemap);
#endif
    return out;
}

} // namespace

void ModulePages::releaseWhenStill(QObject *context, int checkMs, int stillMs, int watchMs)
{
    fw::releaseWhenStill(context, &ModulePages::residentKb, &ModulePages::release, checkMs, stillMs, watchMs);
}

qint64 ModulePages::residentKb()
{
    qint64 total = 0;
    for (const ModuleMapping &m : moduleMappings())
        total += m.residentKb;
    return total;
}

qint64 ModulePages::release()
{
    qint64 released = 0;
#if defined(Q_OS_LINUX)
    for (const ModuleMapping &m : moduleMappings()) {
        // A private copy of a page (a debugger's breakpoint) would be lost: such a mapping stays.
        if (m.residentKb > 0 && !m.written
            && ::madvise(reinterpret_cast<void *>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            released += m.residentKb;
    }
#endif
    return released;
}

} // namespace fw
