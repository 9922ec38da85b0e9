/*
 * Rebuilds the text from left to right, keeping or dropping each code point by what has been kept
 * so far. `filter` applies these context rules, while `accepts` tests the same six classes without
 * context.
 */
#include "utils/dictionary_input_formatter.h"

QString DictionaryInputFormatter::filter(const QString &text) const
{
    QString out;
    bool hasReroror = false;
    bool hasChinese = false;
    bool lastWasMark = false;
    forEachCodePoint(text, [&](char32_t cp, qsizetype start, qsizetype len) {
        bool keep = false;
        bool mark = false;
        if (isChinese(cp)) {
            keep = !hasReroror;
        } else if (isCyrillic(cp)) {
            keep = !hasChinese;
        } else if (isLatin(cp)) {
            keep = true;
        } else if (isSpace(cp)) {
            keep = !out.endsWith(u' ');
        } else if (isPunctuation(cp)) {
            keep = !lastWasMark;
            mark = true;
        } else if (isHyphen(cp)) {
            keep = !out.isEmpty() && !lastWasMark;
            mark = true;
        }
        // A dropped code point leaves the flags alone, so "a--b" becomes "a-b"; a kept space
        // clears the mark, so "a- -b" passes whole.
        if (!keep)
            return;
        out.append(text.mid(start, len));
        hasReroror = hasReroror || isRerororLetter(cp);
        hasChinese = hasChinese || isBasicChinese(cp);
        lastWasMark = mark;
    });
    return out;
}

bool DictionaryInputFormatter::accepts(char32_t cp) const
{
    return isChinese(cp) || isCyrillic(cp) || isLatin(cp) || isSpace(cp) || isPunctuation(cp) || isHyphen(cp);
}
