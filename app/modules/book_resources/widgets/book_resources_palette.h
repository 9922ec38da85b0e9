/*
 * Turns the category and file-type strings of a book resource into icons and colours, and supplies
 * the tints and surface fills painted around them. Result cards and the info card have separate
 * mappings that differ in some icons and colours, so a change to one does not reach the other.
 * Each mapping is a chain of comparisons on the lower-cased input that ends in a fallback, so an
 * unknown string still gives something to draw. The functions keep no state; the surface colours
 * depend on the `dark` flag the caller passes in.
 */
#pragma once

#include "design/design_tokens.h"
#include "design/icon_name.h"
#include "design/icons.h"
#include "modules/book_resources/widgets/book_resources_icons.h"

#include <QColor>

#include <QString>
#include <algorithm>

/// The fixed colours of the book-resource screens. Category colours tell the kinds of file
/// apart and stay the same in both themes; surfaces follow the theme.
namespace BookResourcesPalette {

/// Icon and colour of a category on a result card (the category lower-cased: key or label).
struct CardStyle {
    IconName icon;
    QColor color;
};

// Upper and lower case are treated alike, but nothing is trimmed: "Grammar" matches the first
// entry, while "grammar " with a trailing space ends at the fallback.
inline CardStyle cardStyle(const QString &category)
{
    const QString c = category.toLower();
    // The key is plain ASCII and compares as Latin-1; the Chinese label has to be decoded from
    // UTF-8 first, or it would never match.
    const auto is
        = [&c](const char *key, const char *label) { return c == QLatin1String(key) || c == QString::fromUtf8(label); };
    if (is("grammar", "语法"))
        return { Icons::school, QColor(0xFF10B981) };
    if (is("vocabulary", "词汇"))
        return { Icons::menu_book, QColor(0xFF3B82F6) };
    if (is("literature", "文学"))
        return { Icons::auto_stories, QColor(0xFFEF4444) };
    if (is("textbook", "教材"))
        return { Icons::book, QColor(0xFF0EA5E9) };
    if (is("exercise", "练习"))
        return { Icons::edit_note, QColor(0xFFF59E0B) };
    if (is("dictionary", "词典"))
        return { Icons::translate, QColor(0xFF06B6D4) };
    if (is("reading", "阅读"))
        return { BookResourcesIcons::chrome_reader_mode, QColor(0xFFF97316) };
    // From here to the fallback the icon stays the same, so only the colour tells these categories
    // apart.
    if (is("listening", "听力"))
        return { Icons::library_books, QColor(0xFF8B5CF6) };
    if (is("speaking", "口语"))
        return { Icons::library_books, QColor(0xFFEC4899) };
    if (is("writing", "写作"))
        return { Icons::library_books, QColor(0xFF14B8A6) };
    if (is("other", "其它"))
        return { Icons::library_books, QColor(0xFF64748B) };
    // The fallback shares its blue with vocabulary; the icon is what differs.
    return { Icons::library_books, QColor(0xFF3B82F6) };
}

/// File-type icon of a result card (`fileType` lower-cased).
inline IconName cardFileIcon(const QString &fileType)
{
    const QString t = fileType.toLower();
    if (t == QLatin1String("pdf"))
        return BookResourcesIcons::picture_as_pdf;
    if (t == QLatin1String("doc") || t == QLatin1String("docx"))
        return Icons::description;
    if (t == QLatin1String("epub") || t == QLatin1String("mobi"))
        return Icons::menu_book;
    if (t == QLatin1String("mp3") || t == QLatin1String("wav"))
        return BookResourcesIcons::audiotrack;
    if (t == QLatin1String("mp4") || t == QLatin1String("avi"))
        return BookResourcesIcons::video_collection;
    if (t == QLatin1String("zip") || t == QLatin1String("rar"))
        return BookResourcesIcons::folder_zip;
    // Reached by an empty type too, and by one with a leading dot: ".pdf" is not "pdf".
    return Icons::book;
}

/// Name, icon and colour of a category on the info card.
struct InfoStyle {
    QString name;
    IconName icon;
    QColor color;
};

// Key and label both lead to the Chinese name, so "Grammar" and "语法" are each shown as "语法".
inline InfoStyle infoStyle(const QString &category)
{
    const QString c = category.toLower();
    const auto is
        = [&c](const char *key, const char *label) { return c == QLatin1String(key) || c == QString::fromUtf8(label); };
    if (is("grammar", "语法"))
        return { QStringLiteral("语法"), Icons::school, DesignTokens::primary() };
    if (is("vocabulary", "词汇"))
        return { QStringLiteral("词汇"), Icons::menu_book, QColor(0xFF00B894) };
    if (is("literature", "文学"))
        return { QStringLiteral("文学"), Icons::auto_stories, QColor(0xFFFD79A8) };
    if (is("textbook", "教材"))
        return { QStringLiteral("教材"), Icons::book, QColor(0xFF0984E3) };
    if (is("exercise", "练习"))
        return { QStringLiteral("练习"), Icons::edit_note, QColor(0xFFE17055) };
    if (is("dictionary", "词典"))
        return { QStringLiteral("词典"), Icons::book, DesignTokens::primary() };
    if (is("reading", "阅读"))
        return { QStringLiteral("阅读"), Icons::auto_stories, QColor(0xFFFD79A8) };
    // Only the key needs a test here: the label "其它" runs on to the fallback, which returns it
    // unchanged with the same icon and colour.
    if (c == QLatin1String("other"))
        return { QStringLiteral("其它"), Icons::library_books, QColor(0xFF74B9FF) };
    // Returns the caller's own spelling, not the lower-cased copy, so an unknown "TOEFL" is not
    // shown as "toefl".
    return { category, Icons::library_books, QColor(0xFF74B9FF) };
}

/// File-type icon of the info card.
inline IconName infoFileIcon(const QString &fileType)
{
    const QString t = fileType.toLower();
    if (t == QLatin1String("pdf"))
        return BookResourcesIcons::picture_as_pdf;
    if (t == QLatin1String("doc") || t == QLatin1String("docx"))
        return Icons::description;
    // Narrower than cardFileIcon: "mobi", audio, video and archives all get the generic file icon
    // here.
    if (t == QLatin1String("epub"))
        return BookResourcesIcons::chrome_reader_mode;
    return BookResourcesIcons::insert_drive_file;
}

/// The colour with its HSL lightness lowered by `amount` (not below 0).
inline QColor darken(const QColor &color, qreal amount = 0.15)
{
    float h = 0, s = 0, l = 0, a = 0;
    color.toHsl().getHslF(&h, &s, &l, &a);
    // A lightness of 0.5 becomes 0.35 with the default amount, and 0.1 stops at 0. Without the
    // clamp a negative lightness would make fromHslF return an invalid colour. `amount` must be
    // zero or more, as only the lower end is held.
    return QColor::fromHslF(h, s, std::max<float>(0.0f, l - float(amount)), a).toRgb();
}

/// `a` moved `t` of the way towards `b`.
inline QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Each channel, alpha included, is interpolated on its own: from 0.2 to 0.6 with `t` 0.25
    // gives 0.3. Keep `t` within 0 to 1, so that the results stay in the range fromRgbF accepts.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

inline QColor withAlpha(QColor color, qreal alpha)
{
    // Replaces the alpha instead of scaling it, and works on a copy, so the caller's colour is
    // untouched.
    color.setAlphaF(float(alpha));
    return color;
}

inline QColor white(qreal alpha = 1.0)
{
    return withAlpha(QColor(Qt::white), alpha);
}
inline QColor black(qreal alpha = 1.0)
{
    return withAlpha(QColor(Qt::black), alpha);
}

/// The "打开文件" button.
inline QColor openGreen()
{
    return QColor(0xFF00B894);
}
/// Cancel, report flag and the disclaimer's warning red.
inline QColor warningRed()
{
    return QColor(0xFFE74C3C);
}

inline QColor infoCardTop(bool dark)
{
    return dark ? QColor(0xFF2A2A3E) : QColor(Qt::white);
}
inline QColor infoCardBottom(bool dark)
{
    return dark ? QColor(0xFF1F1F2E) : QColor(0xFFF5F6FA);
}
inline QColor chipGrey()
{
    return QColor(0xFF8E8E93);
}

inline QColor disclaimerFill(bool dark)
{
    // The dark fill is translucent and takes on the surface below it; the light fill is opaque.
    return dark ? withAlpha(warningRed(), 0.12) : QColor(0xFFFFF4E5);
}
inline QColor disclaimerFillEnd(bool dark)
{
    return dark ? withAlpha(warningRed(), 0.08) : QColor(0xFFFFEBD6);
}
inline QColor disclaimerBorder(bool dark)
{
    return withAlpha(warningRed(), dark ? 0.35 : 0.25);
}
inline QColor disclaimerText(bool dark)
{
    return dark ? QColor(0xFFE8D5D0) : QColor(0xFF5D4037);
}

} // namespace BookResourcesPalette
