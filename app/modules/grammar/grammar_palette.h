#pragma once

#include "design/icon_name.h"
#include "design/icons.h"

#include <QColor>
#include <QString>

/// Colours and icons that carry meaning on the grammar screens: the category of a topic, the
/// right/wrong marking of the test and its result bands, the difficulty stars.
namespace GrammarPalette {
inline QColor green()
{
    return QColor(0x4C, 0xAF, 0x50);
}
inline QColor red()
{
    return QColor(0xF4, 0x43, 0x36);
}
inline QColor orange()
{
    return QColor(0xFF, 0x98, 0x00);
}
inline QColor amber()
{
    return QColor(0xFF, 0xC1, 0x07);
}
inline QColor blue()
{
    return QColor(0x21, 0x96, 0xF3);
}
inline QColor purple()
{
    return QColor(0x9C, 0x27, 0xB0);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor white()
{
    return QColor(Qt::white);
}
/// The right pane of the wide detail layout: a faint tint over the page.
inline QColor paneTint(bool dark)
{
    return dark ? QColor(255, 255, 255, 8) : QColor(0, 0, 0, 6);
}

/// The category table: the display name, icon and colour of a category key.
inline QString categoryDisplayName(const QString &key)
{
    if (key == QLatin1String("all"))
        return QStringLiteral("全部知识点");
    if (key == QStringLiteral("名词"))
        return QStringLiteral("名词语法");
    if (key == QStringLiteral("动词"))
        return QStringLiteral("动词语法");
    if (key == QStringLiteral("形容词"))
        return QStringLiteral("形容词语法");
    if (key == QStringLiteral("语序"))
        return QStringLiteral("语序规则");
    return key;
}
inline IconName categoryIcon(const QString &key)
{
    if (key == QLatin1String("all"))
        return Icons::all_inclusive;
    if (key == QStringLiteral("名词"))
        return Icons::person;
    if (key == QStringLiteral("动词"))
        return Icons::directions_run;
    if (key == QStringLiteral("形容词"))
        return Icons::palette;
    if (key == QStringLiteral("语序"))
        return Icons::sort;
    return Icons::book;
}
inline QColor categoryColor(const QString &key)
{
    if (key == QLatin1String("all"))
        return blue();
    if (key == QStringLiteral("名词"))
        return green();
    if (key == QStringLiteral("动词"))
        return red();
    if (key == QStringLiteral("形容词"))
        return purple();
    if (key == QStringLiteral("语序"))
        return orange();
    return grey();
}
} // namespace GrammarPalette
