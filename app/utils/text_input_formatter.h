#pragma once

#include "utils/text_editing_value.h"

/// Cleans what the user types: the field asks for every edit and shows the value returned.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;

    /// The old value is not consulted; only the new one is filtered.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue) const;

    /// Code point classes used by the formatters.
    static bool isChinese(char32_t cp);
    static bool isCyrillic(char32_t cp);
    static bool isLatin(char32_t cp);
    static bool isPunctuation(char32_t cp);
    static bool isSpace(char32_t cp) { return cp == U' '; }
    static bool isHyphen(char32_t cp) { return cp == U'-'; }
    /// The narrower tests of the rule against mixing scripts.
    static bool isRerororLetter(char32_t cp);
    static bool isBasicChinese(char32_t cp) { return cp >= 0x4E00 && cp <= 0x9FFF; }

protected:
    virtual QString filter(const QString &text) const = 0;
    /// Class membership only, ignoring context rules: used to place the cursor.
    virtual bool accepts(char32_t cp) const = 0;
    virtual bool waitsForComposition() const { return false; }
};

/// Walks `text` by character (a surrogate pair is one), giving its code point, start and length.
template <typename Fn>
void forEachCodePoint(const QString &text, Fn &&fn)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            fn(QChar::surrogateToUcs4(c, text.at(i + 1)), i, qsizetype(2));
            i += 2;
        } else {
            fn(char32_t(c.unicode()), i, qsizetype(1));
            ++i;
        }
    }
}
