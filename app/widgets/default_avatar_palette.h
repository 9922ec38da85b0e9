#pragma once

#include <QColor>

#include <array>
#include <utility>

/// The default avatar's colours: a user id picks one solid colour and one two-stop gradient.
namespace DefaultAvatarPalette {

inline constexpr std::array<QRgb, 10> colors = { 0xFF6C5CE7, 0xFF00C9FF, 0xFFFF6B6B, 0xFF4ECDC4, 0xFFFFD89B, 0xFF667EEA,
    0xFFF093FB, 0xFF43E97B, 0xFFFA709A, 0xFF9B59B6 };
inline constexpr std::array<std::pair<QRgb, QRgb>, 10> gradients
    = { { { 0xFF6C5CE7, 0xFF5A4FCF }, { 0xFF00C9FF, 0xFF92FE9D }, { 0xFFFF6B6B, 0xFFFF8E53 },
        { 0xFF4ECDC4, 0xFF44A08D }, { 0xFFFFD89B, 0xFF19547B }, { 0xFF667EEA, 0xFF764BA2 }, { 0xFFF093FB, 0xFFF5576C },
        { 0xFF4FACFE, 0xFF00F2FE }, { 0xFF43E97B, 0xFF38F9D7 }, { 0xFFFA709A, 0xFFFEE140 } } };

} // namespace DefaultAvatarPalette
