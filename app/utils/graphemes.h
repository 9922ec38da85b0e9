#pragma once

#include <QString>

/// User-perceived characters (extended grapheme clusters): an emoji sequence joined by ZWJ, a
/// letter with its combining marks or a flag counts as one, a lone surrogate as one of its own.
class Graphemes {
public:
    /// How many clusters `text` holds.
    static qsizetype count(const QString &text);
    /// The first `n` whole clusters of `text` (all of it when it holds fewer; none for n <= 0).
    static QString left(const QString &text, qsizetype n);
    /// The first cluster; empty for an empty text.
    static QString first(const QString &text);
};
