#pragma once

#include <QColor>
#include <QList>

/// Paper, ink and surface colours of the handwriting pages (the inks are the user's choices, so
/// they stay the same in both themes).
namespace HandwritingPalette {
inline QColor defaultInk()
{
    return QColor::fromRgb(0x2C3E50);
}
inline QColor paperWhite()
{
    return QColor::fromRgb(0xFFFFFF);
}
inline QList<QColor> paperColors()
{
    return { QColor::fromRgb(0xFFFFFF), QColor::fromRgb(0xFFF8DC), QColor::fromRgb(0xF0F8FF), QColor::fromRgb(0xF5F5DC),
        QColor::fromRgb(0xE6E6FA), QColor::fromRgb(0xF0FFF0) };
}
inline QList<QColor> generatorInks()
{
    return { QColor::fromRgb(0x2C3E50), QColor::fromRgb(0x000000), QColor::fromRgb(0x8B4513), QColor::fromRgb(0x4B0082),
        QColor::fromRgb(0x006400), QColor::fromRgb(0x8B0000) };
}
inline QList<QColor> practiceInks()
{
    QList<QColor> inks = generatorInks();
    inks << QColor::fromRgb(0x6C5CE7) << QColor::fromRgb(0x00CED1);
    return inks;
}
/// The ruling of the generator's paper: grey at 15 %.
inline QColor ruling()
{
    return QColor::fromRgba(0x269E9E9E);
}
/// The lines of lined paper: strong enough to write on, as a school exercise book's are.
inline QColor lineRuling()
{
    return QColor::fromRgba(0x998E9AA6);
}
inline QColor darkCanvas()
{
    return QColor::fromRgb(0x3A3A4E);
}
inline QColor card(bool dark)
{
    return dark ? QColor::fromRgb(0x1E1E2E) : QColor::fromRgb(0xFFFFFF);
}
inline QColor dialog(bool dark)
{
    return dark ? QColor::fromRgb(0x2A2A3E) : QColor::fromRgb(0xFFFFFF);
}
inline QColor exampleText(bool dark)
{
    return dark ? QColor::fromRgb(0xF8FAFC) : QColor::fromRgb(0x1E293B);
}
inline QColor toolIdle(bool dark)
{
    return dark ? QColor::fromRgb(0x94A3B8) : QColor::fromRgb(0x64748B);
}
inline QColor clearChip()
{
    return QColor::fromRgb(0xEF4444);
}
inline QColor emptyHint(qreal alpha)
{
    QColor grey = QColor::fromRgb(0x9E9E9E);
    grey.setAlphaF(float(alpha));
    return grey;
}
inline QColor shade(qreal alpha)
{
    QColor black = QColor::fromRgb(0x000000);
    black.setAlphaF(float(alpha));
    return black;
}
inline QColor white(qreal alpha = 1.0)
{
    QColor w = QColor::fromRgb(0xFFFFFF);
    w.setAlphaF(float(alpha));
    return w;
}
} // namespace HandwritingPalette
