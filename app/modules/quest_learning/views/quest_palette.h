/*
 * Gives the quest pages one shared set of colours, returned by value so that a caller can change
 * its copy. Functions with a `dark` parameter choose by the flag they are passed and do not look
 * up the theme themselves.
 */
#pragma once

#include <QColor>

/// The colours that carry meaning on the quest pages.
namespace QuestPalette {

// QColor ignores the top byte of such a value, so translucency has to come from the four-number
// form or from alpha().
inline QColor accent() { return QColor(0xFF4F7CFF); }
/// A level name on its light label.
inline QColor nodeLabel() { return QColor(0, 0, 0, 222); }
inline QColor accentLight() { return QColor(0xFF7C9FFF); }
inline QColor green() { return QColor(0xFF2ECC71); }
inline QColor greenDark() { return QColor(0xFF27AE60); }
inline QColor red() { return QColor(0xFFE74C3C); }
inline QColor orange() { return QColor(0xFFFF9800); }
inline QColor orangeDark() { return QColor(0xFFF57C00); }
inline QColor gold() { return QColor(0xFFFFD700); }
inline QColor amber() { return QColor(0xFFFFC107); }
inline QColor panel(bool dark) { return dark ? QColor(0xFF1E1E2E) : QColor(Qt::white); }
inline QColor card(bool dark) { return dark ? QColor(0xFF2A2A3E) : QColor(Qt::white); }
inline QColor text(bool dark) { return dark ? QColor(Qt::white) : QColor(0, 0, 0, 222); }
inline QColor normalTitle(bool dark) { return dark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 222); }
inline QColor grey() { return QColor(0xFF9E9E9E); }
inline QColor greyText(bool dark) { return dark ? QColor(0xFFB0B0C0) : QColor(0xFF757575); }
inline QColor white() { return QColor(Qt::white); }
inline QColor speakerLight() { return QColor(0xFFF0F4FF); }
inline QColor lockedDisc() { return QColor(0xFFBDBDBD); }
inline QColor lockedBase() { return QColor(0xFF757575); }

/// `c` at `opacity` (0..1).
inline QColor alpha(QColor c, double opacity)
{
    // Replaces the colour's own alpha and does not multiply it: nodeLabel() at 0.5 ends at 50 %.
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace QuestPalette
