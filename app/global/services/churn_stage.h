#pragma once

#include <QString>

#include <optional>

/// How long the user has been away, by whole days since the last activity. The index is stored.
enum class ChurnStage { active = 0, days3 = 1, days7 = 2, days14 = 3, days30 = 4, longInactive = 5 };

/// The stage of `days` whole days of inactivity.
ChurnStage churnStageForDays(int days);
/// The stage of a stored index; none outside 0–5.
std::optional<ChurnStage> churnStageFromIndex(qint64 index);
/// "ChurnStage." + the value's name.
QString churnStageText(ChurnStage stage);
