#include "framework/platform/module_pages.h"

#include "framework/platform/mapped_pages.h"
#include "framework/platform/still_release.h"

namespace fw {

namespace {

struct ModuleMapping {
    quintptr start = 0;
    quintptr end = 0;
    qint64 residentKb = 0;
    bool written = false;
};

// The module's mappings that are only read or run, found once from the one holding this code: the
// module is never unloaded, so they stay where they are.
QList<ModuleMapping> findModuleMappings()
{
    const auto self = reinterpret_cast<quintptr>(&findModuleMappings);
    const QList<MapsLine> lines = fileMappings();
    QByteArray module;
    for (const MapsLine &line : lines) {
        if (self >= line.start && self < line.end)
            module = line.file;
    }
    QList<ModuleMapping> out;
    for (const MapsLine &line : lines) {
        if (!module.isEmpty() && line.file == module && (line.perms == "r--p" || line.perms == "r-xp"))
            out.append(ModuleMapping{ line.start, line.end });
    }
    return out;
}

// The mappings with what each holds now, read from the page tables alone (no parse of the maps):
// cheap enough to look often.
QList<ModuleMapping> moduleMappings()
{
    static const QList<ModuleMapping> found = findModuleMappings();
    QList<ModuleMapping> out = found;
    QList<QPair<quintptr, quintptr>> ranges;
    for (const ModuleMapping &m : out)
        ranges.append({ m.start, m.end });
    const QList<PagesHeld> held = pagesHeld(ranges);
    for (qsizetype i = 0; i < out.size() && i < held.size(); ++i) {
        out[i].residentKb = held[i].residentKb;
        out[i].written = held[i].written;
    }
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
    for (const ModuleMapping &m : moduleMappings()) {
        // A private copy of a page (a debugger's breakpoint) would be lost: such a mapping stays.
        if (m.residentKb > 0 && !m.written && dropPages(m.start, m.end))
            released += m.residentKb;
    }
    return released;
}

} // namespace fw
