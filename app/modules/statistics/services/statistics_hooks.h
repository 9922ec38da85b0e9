#pragma once

/// Start-up wiring of the statistics: the statistics service's reading of the check-in calendar,
/// and the milestone checker's statistics source and detector.
void installStatisticsHooks();
