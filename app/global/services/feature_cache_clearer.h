#pragma once

#include "framework/container.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

/// How a feature's own cache takes part in the app cache clearing: the feature registers one in
/// the container under its tag, and the clearing runs `clear` in that feature's step.
struct FeatureCacheClearer {
    static inline const QString learningStatisticsTag = QStringLiteral("LearningStatisticsService");
    static inline const QString favoriteWordTag = QStringLiteral("FavoriteWordService");
    static inline const QString questDataTag = QStringLiteral("QuestDataManager");

    std::function<QCoro::Task<>()> clear;

    /// Registers `clear` under `tag` for the rest of the run unless a clearer is there already. A
    /// feature calls it where its single instance is made, so its cache is there to clear.
    static void offer(const QString &tag, std::function<QCoro::Task<>()> clear)
    {
        fw::Container &container = fw::Container::instance();
        if (container.isRegistered<FeatureCacheClearer>(tag))
            return;
        auto clearer = std::make_unique<FeatureCacheClearer>();
        clearer->clear = std::move(clear);
        container.put<FeatureCacheClearer>(std::move(clearer), tag, true);
    }
};
