/*
 * Keeps the code points that isCyrillic or isHyphen accepts and drops the rest.
 */
#include "utils/morphology_input_formatter.h"

QString MorphologyInputFormatter::filter(const QString &text) const
{
    QString out;
    // Copying `len` units from the source keeps a surrogate pair whole.
    forEachCodePoint(text, [&](char32_t cp, qsizetype start, qsizetype len) {
        if (accepts(cp))
            out.append(text.mid(start, len));
    });
    return out;
}

bool MorphologyInputFormatter::accepts(char32_t cp) const
{
    return isCyrillic(cp) || isHyphen(cp);
}
