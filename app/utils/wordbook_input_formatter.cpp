/*
 * Limits text to certain scripts, spaces and hyphens: filter also looks at what was kept before,
 * while accepts judges one code point alone.
 */
#include "utils/wordbook_input_formatter.h"

QString WordbookInputFormatter::filter(const QString &text) const
{
    QString out;
    bool lastWasHyphen = false;
    forEachCodePoint(text, [&](char32_t cp, qsizetype start, qsizetype len) {
        bool keep = false;
        if (isChinese(cp) || isCyrillic(cp) || isLatin(cp))
            keep = true;
        else if (isSpace(cp))
            keep = !out.endsWith(u' ');
        else if (isHyphen(cp))
            keep = !out.isEmpty() && !lastWasHyphen;
        // Leaving here keeps lastWasHyphen as it was, so two hyphens with a refused character
        // between them still shrink to one.
        if (!keep)
            return;
        out.append(text.mid(start, len));
        lastWasHyphen = isHyphen(cp);
    });
    return out;
}

bool WordbookInputFormatter::accepts(char32_t cp) const
{
    return isChinese(cp) || isCyrillic(cp) || isLatin(cp) || isSpace(cp) || isHyphen(cp);
}
