/*
 * Cleans an edited field value with the subclass's `filter`, then places the cursor by counting
 * the accepted characters before it. Empty values, unchanged ones and, where the subclass waits,
 * composing ones go back untouched. The static tests sort code points by range.
 */
#include "utils/text_input_formatter.h"

#include <algorithm>

TextEditingValue TextInputFormatter::formatEditUpdate(const TextEditingValue &, const TextEditingValue &newValue) const
{
    if (newValue.text.isEmpty())
        return newValue;
    if (waitsForComposition() && newValue.hasComposing())
        return newValue;
    const QString filtered = filter(newValue.text);
    if (filtered == newValue.text)
        return newValue;

    const qsizetype base = newValue.selectionBase;
    qsizetype cursor = 0;
    if (base >= newValue.text.size()) {
        cursor = filtered.size();
    } else {
        // With "a1b2", the cursor at 3 and only letters accepted, a and b count, so it lands at 2,
        // the end of "ab".
        forEachCodePoint(newValue.text, [&](char32_t cp, qsizetype start, qsizetype len) {
            if (start < base && accepts(cp))
                cursor += std::min(len, base - start);
        });
        // Context rules in `filter` may drop characters that `accepts` counted, so the sum can
        // exceed the filtered length.
        cursor = std::clamp<qsizetype>(cursor, 0, filtered.size());
    }
    TextEditingValue out;
    out.text = filtered;
    out.selectionBase = out.selectionExtent = int(cursor);
    return out;
}

bool TextInputFormatter::isChinese(char32_t cp)
{
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF)
        || (cp >= 0x20000 && cp <= 0x2CEAF);
}

bool TextInputFormatter::isCyrillic(char32_t cp)
{
    return (cp >= 0x0400 && cp <= 0x052F) || (cp >= 0x2DE0 && cp <= 0x2DFF) || (cp >= 0xA640 && cp <= 0xA69F);
}

bool TextInputFormatter::isLatin(char32_t cp)
{
    return (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z');
}

bool TextInputFormatter::isPunctuation(char32_t cp)
{
    static constexpr char32_t marks[] = {U',', U'.', U'?', U'!', U'，', U'。', U'？', U'！', U';', U':', U'；', U'：'};
    return std::find(std::begin(marks), std::end(marks), cp) != std::end(marks);
}

// Covers А to я, plus Ё and ё, which lie outside that run.
bool TextInputFormatter::isRerororLetter(char32_t cp)
{
    return (cp >= 0x0410 && cp <= 0x044F) || cp == 0x0451 || cp == 0x0401;
}
