#pragma once

#include <QColor>

/// The poster dialog's shadow and the scrim behind its close button.
namespace MarketingPosterPalette {

inline QColor shadowStep() { return QColor(0, 0, 0, 10); }
inline QColor closeScrim() { return QColor(0, 0, 0, 128); }

} // namespace MarketingPosterPalette
