/*
 * Picks the colour for a wordbook category from a fixed table of text rules. The category is
 * normalised once, the rules are tested from the top, and the first hit gives its colour; a text
 * that no rule matches gets the fallback. A rule is plain data, a kind of test plus the texts it
 * compares, so a new category needs a row at the right place rather than new code.
 */
#include "design/wordbook_theme_color.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {
enum class WordbookThemeTest { containsAll, containsAny, equalsAny, containsAnyOrEquals };

// The category arrives lower-cased, so Latin letters in a rule must be lower case too or the rule
// can never match.
struct WordbookThemeRule {
    WordbookThemeTest test;
    std::array<const char16_t *, 3> texts; ///< unused places are null
    QRgb colour;
    const char16_t *equalsToo = nullptr; ///< only for containsAnyOrEquals
};

bool wordbookThemeMatches(const WordbookThemeRule &rule, const QString &text)
{
    // A row with fewer than three texts leaves the rest null, and the range ends at the first
    // null, so null never reaches fromUtf16. A row needs at least one text: all_of over an empty
    // range is true and would match every category.
    const auto end = std::find(rule.texts.begin(), rule.texts.end(), nullptr);
    auto contains = [&text](const char16_t *t) { return text.contains(QString::fromUtf16(t)); };
    auto equals = [&text](const char16_t *t) { return text == QString::fromUtf16(t); };
    switch (rule.test) {
    case WordbookThemeTest::containsAll:
        return std::all_of(rule.texts.begin(), end, contains);
    case WordbookThemeTest::containsAny:
        return std::any_of(rule.texts.begin(), end, contains);
    case WordbookThemeTest::equalsAny:
        return std::any_of(rule.texts.begin(), end, equals);
    case WordbookThemeTest::containsAnyOrEquals:
        // "it" has to be the whole text: as a substring it would also catch a word such as
        // "kitchen".
        return std::any_of(rule.texts.begin(), end, contains) || equals(rule.equalsToo);
    }
    return false;
}

using WT = WordbookThemeTest;
// Order matters: the first rule that matches wins.
const WordbookThemeRule kWordbookThemeRules[] = {
    { WT::containsAll, { u"基础", u"俄语" }, 0xFF5C6BC0 },
    { WT::containsAny, { u"初中", u"高中" }, 0xFFFF9800 },
    { WT::containsAny, { u"商业", u"外贸", u"商务" }, 0xFF9C27B0 },
    { WT::containsAll, { u"大学", u"俄语" }, 0xFF1565C0 },
    { WT::containsAny, { u"对外等级考试", u"等级考试", u"对外考试" }, 0xFFFFB300 },
    { WT::containsAny, { u"俄语预科", u"预科", u"预备" }, 0xFFBB66B4 },
    { WT::containsAll, { u"用户", u"分享" }, 0xFF00897B },
    { WT::equalsAny, { u"其它", u"other" }, 0xFF607D8B },
    { WT::equalsAny, { u"basicvudedin" }, 0xFF5C6BC0 },
    { WT::equalsAny, { u"business" }, 0xFF9C27B0 },
    { WT::equalsAny, { u"juniorhigh" }, 0xFFFF9800 },
    { WT::equalsAny, { u"university", u"college" }, 0xFF1565C0 },
    { WT::equalsAny, { u"exam", u"test" }, 0xFFFFB300 },
    { WT::equalsAny, { u"preparatory", u"prep" }, 0xFF66BB6A },
    { WT::containsAny, { u"日常", u"生活" }, 0xFF2196F3 },
    { WT::containsAny, { u"动物" }, 0xFF4CAF50 },
    { WT::containsAny, { u"植物" }, 0xFF009688 },
    { WT::containsAnyOrEquals, { u"科技", u"计算机" }, 0xFF0D47A1, u"it" },
    { WT::containsAny, { u"电影", u"电视", u"影视" }, 0xFFE91E63 },
    { WT::containsAny, { u"课堂", u"上课", u"教学" }, 0xFFFF5722 },
    { WT::containsAny, { u"形容词", u"描述" }, 0xFF673AB7 },
    { WT::containsAny, { u"动词", u"代词", u"语法" }, 0xFF3F51B5 },
    { WT::containsAny, { u"特殊", u"重点" }, 0xFFFFC107 },
    { WT::containsAny, { u"视听", u"听说" }, 0xFFF44336 },
    { WT::containsAny, { u"走遍俄罗斯", u"新视线", u"教材" }, 0xFF5C6BC0 },
    { WT::containsAny, { u"俄语" }, 0xFF3F51B5 },
    { WT::containsAny, { u"单词", u"词汇" }, 0xFF00BCD4 },
    { WT::containsAny, { u"教程" }, 0xFFFF9800 },
};
constexpr QRgb kWordbookThemeFallback = 0xFF5C6BC0;
} // namespace

QColor mapThemeColor(const QString &category)
{
    const QString text = category.toLower().trimmed();
    // "大学俄语" stops at the row with 0xFF1565C0 and never gets to the plain "俄语" row, 0xFF3F51B5. An
    // empty text contains and equals none of the texts and falls through.
    for (const WordbookThemeRule &rule : kWordbookThemeRules)
        if (wordbookThemeMatches(rule, text))
            return QColor::fromRgba(rule.colour);
    return QColor::fromRgba(kWordbookThemeFallback);
}
