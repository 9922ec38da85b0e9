#pragma once

#include <QColor>

/// The inks of the paper and cover painters: shades of black and white at low opacity.
namespace BookDecorationsPalette {

inline QColor dogEarLight() { return QColor(0, 0, 0, qRound(0.06 * 255)); }
inline QColor dogEarDark() { return QColor(0, 0, 0, qRound(0.12 * 255)); }
inline QColor dogEarEdge() { return QColor(255, 255, 255, qRound(0.16 * 255)); }
inline QColor innerShadow() { return QColor(0, 0, 0, 0x22); }
inline QColor coverPattern() { return QColor(255, 255, 255, qRound(0.06 * 255)); }

} // namespace BookDecorationsPalette
