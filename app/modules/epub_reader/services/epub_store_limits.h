#pragma once

#include <QtGlobal>

/// How much of the reader's stores (the shelf, the notes, the settings) is read at all: the
/// preferences are outside input like any file, so a damaged or foreign value is refused before it
/// is parsed. Each bound is far above what the reader itself writes.
struct EpubStoreLimits {
    /// One stored book or note (a long description, a long note).
    static constexpr qsizetype maxElementChars = 256 * 1024;
    static constexpr qsizetype maxElements = 20000;
    /// A whole list, in characters.
    static constexpr qsizetype maxListChars = 16 * 1024 * 1024;
    /// The stored settings (what the reader writes is a few hundred characters).
    static constexpr qsizetype maxSettingsChars = 64 * 1024;
};
