#include "framework/platform/font_file_pages.h"

#include "framework/platform/mapped_pages.h"
#include "framework/platform/still_release.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#if defined(Q_OS_LINUX)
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
// mapping of a file: released, its pages read back the same.
QList<Mapping> fontMappings()
{
    QList<Mapping> out;
    QList<Mapping> embedded;
    {
        const QMutexLocker locker(&embeddedLock());
        embedded = embeddedFonts();
    }
    for (const MapsLine &line : fileMappings()) {
        // Read-only, private, a file.
        if (line.perms != "r--p" || !line.path.startsWith('/'))
            continue;
        if (isFontFile(line.path)) {
            out.append(Mapping{ line.start, line.end });
            continue;
        }
        for (auto it = embedded.begin(); it != embedded.end();) {
            if (it->start >= line.start && it->end <= line.end) {
                out.append(*it);
                it = embedded.erase(it);
            } else {
                ++it;
            }
        }
    }
    QList<QPair<quintptr, quintptr>> ranges;
    for (const Mapping &m : std::as_const(out))
        ranges.append({ m.start, m.end });
    const QList<PagesHeld> held = pagesHeld(ranges);
    for (qsizetype i = 0; i < out.size() && i < held.size(); ++i)
        out[i].residentKb = held[i].residentKb;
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
    for (const Mapping &m : fontMappings()) {
        // A private, read-only mapping of an unchanged file: dropped pages read back the same.
        if (m.residentKb > 0 && dropPages(m.start, m.end))
            released += m.residentKb;
    }
    return released;
}

} // namespace fw
