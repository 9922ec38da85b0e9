#pragma once

#include <QtGlobal>

namespace fw {

/// Hands back the pages of the font files FreeType maps (the two CJK collections are 20 MB each)
/// that the process holds. Opening the faces, matching the fallbacks and shaping the first texts
/// touch far more of a collection than drawing goes on to need, and the kernel maps 64 KB around
/// every touch: some 12 MB at the home. The mappings stay: a later read takes its page back from
/// the page cache (a minor fault), and the glyphs already drawn come from Qt's glyph caches
/// without one. Linux only; elsewhere it does nothing.
class FontFilePages {
public:
    FontFilePages() = delete;

    /// Releases what the font mappings hold now; the kilobytes they held before.
    static qint64 release();
    /// What the font mappings hold now, in kilobytes (from /proc/self/smaps; 0 elsewhere).
    static qint64 residentKb();
};

} // namespace fw
