/*
 * Sends key clicks and input method events to a QLineEdit to check that an attached formatter
 * rewrites the text and leaves the cursor where typing should go on. The commit and preedit
 * helpers hand their events straight to the edit, so a composition can be opened and ended without
 * an input method running.
 */
#include "utils/dictionary_input_formatter.h"
#include "utils/input_formatter_binding.h"
#include "utils/morphology_input_formatter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void commit(QLineEdit &edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&edit, &event);
}

void preedit(QLineEdit &edit, const QString &text)
{
    QInputMethodEvent event(text, {});
    QApplication::sendEvent(&edit, &event);
}

TEST(InputFormatterBindingTest, TypedTextIsFilteredAndTheCursorFollows)
{
    const DictionaryInputFormatter formatter;
    QLineEdit edit;
    InputFormatterBinding::attach(&edit, &formatter);
    QTest::keyClicks(&edit, QStringLiteral("a,,b"));
    EXPECT_EQ(edit.text(), QStringLiteral("a,b"));
    EXPECT_EQ(edit.cursorPosition(), 3);
    // A rejected key in the middle of the text must leave the cursor at 1, not send it to the end.
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("1"));
    EXPECT_EQ(edit.text(), QStringLiteral("a,b"));
    EXPECT_EQ(edit.cursorPosition(), 1);
}

struct PreeditCase {
    bool dictionary;
    const char16_t *expected;
};

TEST(InputFormatterBindingTest, OnlyTheDictionaryBoxWaitsWhileAPreeditIsOpen)
{
    const DictionaryInputFormatter dictionary;
    const MorphologyInputFormatter morphology;
    // Both boxes get the same input: with "ni" still open, the dictionary box keeps the typed 1,
    // while the morphology box drops it at once.
    const PreeditCase cases[] = {{true, u"дом1"}, {false, u"дом"}};
    for (const PreeditCase &c : cases) {
        QLineEdit edit;
        InputFormatterBinding::attach(&edit, c.dictionary ? static_cast<const TextInputFormatter *>(&dictionary)
                                                          : &morphology);
        commit(edit, QStringLiteral(u"дом"));
        preedit(edit, QStringLiteral("ni"));
        QTest::keyClicks(&edit, QStringLiteral("1"));
        EXPECT_EQ(edit.text(), QString::fromUtf16(c.expected)) << c.dictionary;
        // Once the composition is committed, the dictionary box filters too.
        commit(edit, QStringLiteral(u"你"));
        EXPECT_EQ(edit.text(), QStringLiteral(u"дом")) << c.dictionary;
    }
}

} // namespace
