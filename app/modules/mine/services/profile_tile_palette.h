#pragma once

#include <QColor>

/// The profile's function tiles: the customer-service tile wears the chat service's green.
namespace ProfileTilePalette {
inline constexpr QRgb customerServiceGreen = 0xFF07C160;
} // namespace ProfileTilePalette
