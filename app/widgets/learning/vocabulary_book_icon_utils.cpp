/*
 * Derives a wordbook's short title and category icon from plain text. Titles are cut on grapheme
 * boundaries found by QTextBoundaryFinder, so a character made of several code units is not split.
 * The icon comes from a chain of keyword tests on the cleaned category, where the first hit wins.
 * No state is kept between calls.
 */
#include "widgets/learning/vocabulary_book_icon_utils.h"

#include "design/icons.h"

#include <QTextBoundaryFinder>

#include <initializer_list>

namespace {
// True as soon as one of `parts` occurs anywhere in `text`; tests that need two keywords join two
// calls with &&.
bool iconAny(const QString &text, std::initializer_list<const char16_t *> parts)
{
    for (const char16_t *part : parts)
        if (text.contains(QString::fromUtf16(part)))
            return true;
    return false;
}

// Position after the first `count` grapheme clusters, or -1 when the text has no more than that.
qsizetype iconGraphemeCut(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        ++seen;
        // For a count of 4, "abcde" stops at position 4 of 5 and returns 4, while "abcd" stops at
        // its end and returns -1, so the caller keeps the whole text.
        if (seen == count)
            return finder.position() < text.size() ? finder.position() : -1;
    }
    return -1;
}
} // namespace

int VocabularyBookIconUtils::graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString VocabularyBookIconUtils::getShortTitle(const QString &text)
{
    if (text.isEmpty())
        return text;
    const qsizetype cut = iconGraphemeCut(text, 4);
    return cut < 0 ? text : text.left(cut);
}

// The order of the tests is part of the result, so narrow rules must stay above broad ones. "基础俄语"
// gets school and "俄语教材" gets menu_book, because both are caught before the general "俄语" test
// would give language. A missing category becomes an empty string, which matches nothing and ends
// at book.
IconName VocabularyBookIconUtils::getBookIcon(const std::optional<QString> &category)
{
    const QString c = category.value_or(QString()).toLower().trimmed();
    if (iconAny(c, {u"基础"}) && iconAny(c, {u"俄语"}))
        return Icons::school;
    if (iconAny(c, {u"初中", u"高中"}))
        return Icons::school;
    if (iconAny(c, {u"商业", u"外贸", u"商务"}))
        return Icons::business_center;
    if (iconAny(c, {u"大学"}) && iconAny(c, {u"俄语"}))
        return Icons::school;
    if (iconAny(c, {u"用户"}) && iconAny(c, {u"分享"}))
        return Icons::share;
    if (c == QStringLiteral("其它") || c == QStringLiteral("other"))
        return Icons::book;
    if (c == QStringLiteral("basicvudedin") || c == QStringLiteral("juniorhigh"))
        return Icons::school;
    if (c == QStringLiteral("business"))
        return Icons::business_center;
    if (iconAny(c, {u"日常", u"生活"}))
        return Icons::home;
    if (iconAny(c, {u"动物"}))
        return Icons::pets;
    if (iconAny(c, {u"植物"}))
        return Icons::eco;
    // "it" is compared with the whole category, since a substring test would also hit words that
    // merely contain those letters.
    if (iconAny(c, {u"科技", u"计算机"}) || c == QStringLiteral("it"))
        return Icons::computer;
    if (iconAny(c, {u"电影", u"电视", u"影视"}))
        return Icons::movie;
    if (iconAny(c, {u"课堂", u"上课", u"教学"}))
        return Icons::cast_for_education;
    if (iconAny(c, {u"形容词", u"描述"}))
        return Icons::text_fields;
    if (iconAny(c, {u"动词", u"代词", u"语法"}))
        return Icons::format_quote;
    if (iconAny(c, {u"特殊", u"重点"}))
        return Icons::star;
    if (iconAny(c, {u"视听", u"听说"}))
        return Icons::headphones;
    if (iconAny(c, {u"走遍俄罗斯", u"新视线", u"教材"}))
        return Icons::menu_book;
    if (iconAny(c, {u"俄语"}))
        return Icons::language;
    if (iconAny(c, {u"单词", u"词汇"}))
        return Icons::library_books;
    if (iconAny(c, {u"教程"}))
        return Icons::menu_book;
    return Icons::book;
}
