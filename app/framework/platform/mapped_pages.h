#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace fw {

/// One mapping of this process, as /proc/self/maps gives it.
struct MapsLine {
    quintptr start = 0;
    quintptr end = 0;
    QByteArray perms;
    /// "device inode": a mapping of a file has a non-zero inode.
    QByteArray file;
    QByteArray path;
};

/// The mappings of this process with a file behind them. Bounded: the file describes this process,
/// and a process has some thousands of mappings at most.
QList<MapsLine> fileMappings();

/// What [start, end) holds now: the present pages, and whether any of them is a private copy that
/// someone wrote (released, it would be lost).
struct PagesHeld {
    qint64 residentKb = 0;
    bool written = false;
};

/// Reads the ranges' entries in /proc/self/pagemap (8 bytes a page: bit 63 present, bit 61 a page
/// of the file rather than a written copy): the page tables of these ranges only, where
/// /proc/self/smaps walks those of every mapping (some 8 ms). Empty where unknown (not Linux).
QList<PagesHeld> pagesHeld(const QList<QPair<quintptr, quintptr>> &ranges);

/// Drops the pages of [start, end) from the process (they read back from the file); whether it did.
bool dropPages(quintptr start, quintptr end);

} // namespace fw
