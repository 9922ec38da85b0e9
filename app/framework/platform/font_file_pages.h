#pragma once

#include <QtGlobal>

class QObject;

namespace fw {

/// Hands back the pages of the font files FreeType maps (the two CJK collections are 20 MB each)
/// that the process holds. Opening the faces, matching the fallbacks and shaping the first texts
/// touch far more of a collection than drawing goes on to need, and the kernel maps 64 KB around
/// every touch: some 12 MB at the home. The mappings stay: a later read takes its page back from
/// the page cache (a minor fault), and the glyphs already drawn come from Qt's glyph caches
/// without one. Fonts embedded in the module and handed to the font database in place count as
/// well (`addEmbedded`): their bytes are pages of the module's read-only data. Linux only;
/// elsewhere it does nothing.
class FontFilePages {
public:
    FontFilePages() = delete;

    /// Counts the `size` bytes at `data`, a font the font database reads in place from the module's
    /// read-only data (never a copy in the heap, never writable memory), among the font pages.
    /// The pages wholly inside it are released with the files'.
    static void addEmbedded(const char *data, qsizetype size);

    /// Releases what the font mappings hold now; the kilobytes they held before.
    static qint64 release();
    /// Releases whenever the font mappings have read nothing in for `stillMs`, looking every
    /// `checkMs` on fw::Clock, until `watchMs` after the call (or until `context` goes): the start's
    /// late texts (the first loads, their errors, the bars' slides) read pages in at times nothing
    /// announces.
    static void releaseWhenStill(QObject *context, int checkMs = 500, int stillMs = 1000, int watchMs = 10000);
    /// What the font mappings hold now, in kilobytes (from /proc/self/pagemap; 0 elsewhere).
    static qint64 residentKb();
};

} // namespace fw
