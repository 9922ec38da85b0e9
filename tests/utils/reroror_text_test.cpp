/*
 * Runs one table of texts through RerororText::containsLetter and RerororText::isWord, since the
 * two answers differ for many inputs.
 */
#include "utils/reroror_text.h"

#include <gtest/gtest.h>

namespace {

TEST(RerororText, TellsTextsWithALetterAndSingleWords)
{
    struct Case {
        const char16_t *text;
        bool containsLetter;
        bool isWord;
    };
    // A hyphen is allowed in a word but is no letter, so a lone one is a word without letters. One
    // foreign character, such as the Latin last letter of домa, a digit or a combining accent,
    // spoils the word but not the letter test.
    const Case cases[] = {
        { u"дом", true, true },
        { u"Ёж", true, true },
        { u"ёлка", true, true },
        { u"кто-то", true, true },
        { u"-", false, true },
        { u"", false, false },
        { u"hello", false, false },
        { u"hello мир", true, false },
        { u"два слова", true, false },
        { u"домa", true, false },
        { u"дом1", true, false },
        { u"ѣ", false, false },
        { u"ї", false, false },
        { u"ђ", false, false },
        { u"我的书", false, false },
        { u"я", true, true },
        { u"А", true, true },
        { u"ме\u0301ня", true, false },
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(RerororText::containsLetter(text), c.containsLetter) << text.toStdString();
        EXPECT_EQ(RerororText::isWord(text), c.isWord) << text.toStdString();
    }
}

} // namespace
