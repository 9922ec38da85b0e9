/*
 * Runs the three formatters without a widget: an edit value goes through formatEditUpdate and the
 * value that comes back is compared as a whole. The table covers the filter rules and the cursor,
 * and the two tests after it cover open compositions and values that must come back as they went
 * in. The old value is passed empty throughout, so the results rest on the new value alone.
 */
#include "utils/dictionary_input_formatter.h"
#include "utils/morphology_input_formatter.h"
#include "utils/wordbook_input_formatter.h"

#include <gtest/gtest.h>

namespace {

enum class Box { Dictionary, Morphology, Wordbook };

// The formatters are built on first use and live until the program ends, so the returned reference
// stays valid. Without a default label, a compiler that checks enum switches can point out a Box
// value added later and left out here.
const TextInputFormatter &formatter(Box box)
{
    static const DictionaryInputFormatter dictionary;
    static const MorphologyInputFormatter morphology;
    static const WordbookInputFormatter wordbook;
    switch (box) {
    case Box::Dictionary:
        return dictionary;
    case Box::Morphology:
        return morphology;
    case Box::Wordbook:
        break;
    }
    return wordbook;
}

// Builds a value with a collapsed selection, both ends at the cursor. The composing range of -1 to
// -1 stands for no open composition.
TextEditingValue typed(const QString &text, int cursor, int composingStart = -1, int composingEnd = -1)
{
    return TextEditingValue{text, cursor, cursor, composingStart, composingEnd};
}

constexpr int kAtEnd = 1000;

struct InputFormatCase {
    const char *what;
    Box box;
    const char16_t *input;
    int cursor; // kAtEnd: the end of the input
    const char16_t *expected;
    int expectedCursor; // -1: the value comes back unchanged
};

// Cursors count UTF-16 units. A character refused for itself is taken off the cursor when it
// stands before it: "1дом" at 2 gives "дом" at 1, and the emoji takes off two. A character refused
// because of the script before it still counts: "дa你b" at 3 stays at 3, the end of "дab". The
// cursor never passes the end of the result, so "дом你好" at 5 gives 3.
const InputFormatCase kCases[] = {
    {"Reroror first drops Chinese", Box::Dictionary, u"дом你好", kAtEnd, u"дом", 3},
    {"Chinese first drops Reroror", Box::Dictionary, u"你дом", kAtEnd, u"你", 1},
    {"extension-A Chinese does not block Reroror", Box::Dictionary, u"㐀дом", kAtEnd, u"㐀дом", -1},
    {"non-Reroror Cyrillic does not block Chinese", Box::Dictionary, u"ѣ你", kAtEnd, u"ѣ你", -1},
    {"Latin mixes with either script", Box::Dictionary, u"abд", kAtEnd, u"abд", -1},
    {"double comma", Box::Dictionary, u"a,,b", kAtEnd, u"a,b", 3},
    {"double hyphen", Box::Dictionary, u"a--b", kAtEnd, u"a-b", 3},
    {"hyphen after a mark", Box::Dictionary, u"a,-b", kAtEnd, u"a,b", 3},
    {"full-width marks collapse too", Box::Dictionary, u"a。？b", kAtEnd, u"a。b", 3},
    {"leading hyphen", Box::Dictionary, u"-ab", kAtEnd, u"ab", 2},
    {"leading mark stays", Box::Dictionary, u"?ab", kAtEnd, u"?ab", -1},
    {"two spaces", Box::Dictionary, u"a  b", kAtEnd, u"a b", 3},
    {"a space clears the mark flag", Box::Dictionary, u"a, -b", kAtEnd, u"a, -b", -1},
    {"digit, cursor at the end", Box::Dictionary, u"1дом", 4, u"дом", 3},
    {"digit, cursor after д", Box::Dictionary, u"1дом", 2, u"дом", 1},
    {"emoji counts two units", Box::Dictionary, u"a😀b", 3, u"ab", 1},
    {"dropped by context still counts for the cursor", Box::Dictionary, u"дa你b", 3, u"дab", 3},
    {"morphology keeps Reroror and hyphens", Box::Morphology, u"дом-1 ab", kAtEnd, u"дом-", 4},
    {"morphology leaves repeated hyphens", Box::Morphology, u"--дом", kAtEnd, u"--дом", -1},
    {"morphology cursor", Box::Morphology, u"aдb", 2, u"д", 1},
    {"wordbook mixes scripts", Box::Wordbook, u"дом 你", kAtEnd, u"дом 你", -1},
    {"wordbook drops a trailing mark", Box::Wordbook, u"дом!", kAtEnd, u"дом", 3},
    {"wordbook drops marks anywhere", Box::Wordbook, u"a,-b", kAtEnd, u"a-b", 3},
    {"wordbook double hyphen", Box::Wordbook, u"a--b", kAtEnd, u"a-b", 3},
    {"wordbook leading hyphen", Box::Wordbook, u"-a", kAtEnd, u"a", 1},
    {"wordbook two spaces", Box::Wordbook, u"a  b", 2, u"a b", 2},
    {"wordbook hyphen after a space", Box::Wordbook, u"a -b", kAtEnd, u"a -b", -1},
};

TEST(InputFormatterTest, FiltersTheNewTextAndPlacesTheCursor)
{
    for (const InputFormatCase &c : kCases) {
        const QString input = QString::fromUtf16(c.input);
        const int cursor = c.cursor == kAtEnd ? int(input.size()) : c.cursor;
        const TextEditingValue before = typed(input, cursor);
        const TextEditingValue after = formatter(c.box).formatEditUpdate({}, before);
        // The result is compared with the input value itself here, and the row's expected text is
        // not read.
        if (c.expectedCursor < 0) {
            EXPECT_EQ(after, before) << c.what;
            continue;
        }
        const TextEditingValue expected = typed(QString::fromUtf16(c.expected), c.expectedCursor);
        EXPECT_EQ(after, expected) << c.what << ": " << after.text.toStdString() << " @" << after.selectionBase;
    }
}

struct CompositionCase {
    Box box;
    bool waits;
};

TEST(InputFormatterTest, OnlyTheDictionaryBoxWaitsForACompositionToEnd)
{
    const CompositionCase cases[] = {{Box::Dictionary, true}, {Box::Morphology, false}, {Box::Wordbook, false}};
    for (const CompositionCase &c : cases) {
        // The composing range 3 to 4 covers just the digit. The boxes that do not wait drop it,
        // and the value expected from them has no composing range left.
        const TextEditingValue composing = typed(QStringLiteral(u"дом1"), 4, 3, 4);
        const TextEditingValue after = formatter(c.box).formatEditUpdate({}, composing);
        if (c.waits) {
            EXPECT_EQ(after, composing);
        } else {
            EXPECT_EQ(after, typed(QStringLiteral(u"дом"), 3)) << int(c.box);
        }
    }
}

TEST(InputFormatterTest, EmptyAndCleanTextsComeBackWithTheirSelection)
{
    // The second value has a real selection from 0 to 2 and the third an open composition, so a
    // formatter that rebuilt the value from a bare cursor would fail here.
    const TextEditingValue values[] = {
        {QString(), -1, -1, -1, -1},
        {QStringLiteral("abc"), 0, 2, -1, -1},
        {QStringLiteral(u"дом"), 1, 1, 0, 2},
    };
    // Morphology skips "abc" because it removes Latin letters, so that text is not a clean one for
    // it.
    for (const Box box : {Box::Dictionary, Box::Morphology, Box::Wordbook})
        for (const TextEditingValue &v : values)
            if (box != Box::Morphology || v.text != QStringLiteral("abc"))
                EXPECT_EQ(formatter(box).formatEditUpdate({}, v), v) << int(box) << v.text.toStdString();
}

} // namespace
