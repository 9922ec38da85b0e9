#pragma once

#include <QColor>
#include <QRgb>

/// The reader's page colours: its defaults and the background choices of the settings panel.
namespace EpubReaderPalette {

inline constexpr QRgb defaultText = 0xFF424242;
inline constexpr QRgb defaultBackground = 0xFFF5F5DC;
/// The text colour the view shows before the stored settings are read.
inline QColor initialText() { return QColor(0, 0, 0, 222); }

inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb beige = 0xFFF5F5DC;
inline constexpr QRgb eyeCare = 0xFFC7EDCC;
inline constexpr QRgb night = 0xFF1E1E1E;

} // namespace EpubReaderPalette
