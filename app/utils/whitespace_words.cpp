/*
 * Counts a word at each step from white space, or the text's start, to another character.
 */
#include "utils/whitespace_words.h"

#include <QChar>

int countWhitespaceWords(QStringView text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar ch : text) {
        const bool space = ch.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}
