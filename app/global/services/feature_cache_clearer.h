#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

/// How a feature's own cache takes part in the app cache clearing: the feature registers one in
/// the container under its tag, and the clearing runs `clear` in that feature's step.
struct FeatureCacheClearer {
    static inline const QString learningStatisticsTag = QStringLiteral("LearningStatisticsService");
    static inline const QString favoriteWordTag = QStringLiteral("FavoriteWordService");
    static inline const QString questDataTag = QStringLiteral("QuestDataManager");

    std::function<QCoro::Task<>()> clear;
};
