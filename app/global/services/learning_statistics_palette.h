/*
 * Pairs each main colour with a lighter companion as compile-time constants. The streak, words and
 * mastery pairs serve both the milestone table and the achievement list, so changing one alters
 * both.
 */
#pragma once

#include <QRgb>

/// The fixed colours of the statistics badges and milestones (opaque ARGB).
namespace LearningStatisticsPalette {
inline constexpr QRgb streak = 0xFFFF7043;
inline constexpr QRgb streakLight = 0xFFFFA270;
inline constexpr QRgb words = 0xFF42A5F5;
inline constexpr QRgb wordsLight = 0xFF90CAF9;
inline constexpr QRgb mastery = 0xFFFFD54F;
inline constexpr QRgb masteryLight = 0xFFFFF59D;
inline constexpr QRgb todayGoal = 0xFF66BB6A;
inline constexpr QRgb todayGoalLight = 0xFFA5D6A7;
inline constexpr QRgb activeSlot = 0xFF7E57C2;
inline constexpr QRgb activeSlotLight = 0xFFB39DDB;
inline constexpr QRgb consistency = 0xFF26C6DA;
inline constexpr QRgb consistencyLight = 0xFF80DEEA;
} // namespace LearningStatisticsPalette
