/*
 * Scans text with the character tests of TextInputFormatter, stopping at the first character that
 * settles the answer.
 */
#include "utils/reroror_text.h"

#include "utils/text_input_formatter.h"

bool RerororText::containsLetter(const QString &text)
{
    for (const char32_t cp : text.toUcs4()) {
        if (TextInputFormatter::isRerororLetter(cp))
            return true;
    }
    return false;
}

bool RerororText::isWord(const QString &text)
{
    // Without this check the loop below would accept an empty text.
    if (text.isEmpty())
        return false;
    for (const QChar ch : text) {
        const char32_t cp = ch.unicode();
        if (!TextInputFormatter::isRerororLetter(cp) && !TextInputFormatter::isHyphen(cp))
            return false;
    }
    return true;
}
