/*
 * Holds the fixed colour choices as two read-only lists, each built on the first call and handed
 * out by reference. The functions are inline with a local static, so every source file that
 * includes the header shares the same lists. Callers must not modify them.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QString>

/// The colour choices of the reading settings sheet.
namespace FontSettingsPalette {

// One background choice: a display name, the fill, and a border shade that keeps a pale fill such
// as white visible against a light surface.
struct BackgroundTheme {
    QString name;
    QColor color;
    QColor border;
};

inline const QList<BackgroundTheme> &backgroundThemes()
{
    // Numbers read 0xAARRGGBB, but QColor built from such a number ignores the alpha byte and is
    // opaque.
    static const QList<BackgroundTheme> themes{
        { QStringLiteral("默认"), QColor(0xFFFFFFFF), QColor(0xFFE0E0E0) },
        { QStringLiteral("羊皮纸"), QColor(0xFFFAF3E0), QColor(0xFFE0D8C0) },
        { QStringLiteral("护眼"), QColor(0xFFC7EDCC), QColor(0xFFA8D8B0) },
        { QStringLiteral("淡紫"), QColor(0xFFF3E5F5), QColor(0xFFE1BEE7) },
        { QStringLiteral("淡蓝"), QColor(0xFFE3F2FD), QColor(0xFFBBDEFB) },
        { QStringLiteral("淡粉"), QColor(0xFFFCE4EC), QColor(0xFFF8BBD9) },
        { QStringLiteral("浅灰"), QColor(0xFFEEEEEE), QColor(0xFFE0E0E0) },
        { QStringLiteral("米白"), QColor(0xFFFFF8E1), QColor(0xFFFFECB3) },
        { QStringLiteral("墨绿"), QColor(0xFFE8F5E9), QColor(0xFFC8E6C9) },
        { QStringLiteral("暗夜"), QColor(0xFF1E1E1E), QColor(0xFF333333) },
        { QStringLiteral("深邃"), QColor(0xFF000000), QColor(0xFF333333) },
    };
    return themes;
}

inline const QList<QColor> &textColors()
{
    static const QList<QColor> colors{ QColor(0xFF000000), QColor(0xFF37474F), QColor(0xFF5D4037), QColor(0xFF263238),
        QColor(0xFF1B5E20), QColor(0xFFBF360C), QColor(0xFF4A148C), QColor(0xFFFFFFFF) };
    return colors;
}

} // namespace FontSettingsPalette
