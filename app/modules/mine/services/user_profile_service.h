#pragma once

#include "base/bean/learning_statistics_dto.h"
#include "modules/mine/mine_api/mine_api.h"
#include "modules/mine/models/feature_service.h"
#include "modules/mine/models/learning_statistics.h"
#include "modules/mine/models/user_profile.h"

#include <QList>

#include <QCoroTask>

#include <functional>
#include <optional>

/// Builds the signed-in user's profile from the locally held record, lists the personal
/// centre's tiles and saves profile changes. Keeps no cache; never fails outward.
class UserProfileService {
public:
    /// Where the learning statistics come from (the statistics service once it is part of the
    /// app); none means the statistics are unknown, which reads as zeros.
    using StatisticsSource = std::function<QCoro::Task<std::optional<LearningStatisticsDto>>()>;

    static UserProfileService &instance();

    /// None when signed out or the record has no user id; makes no server call.
    QCoro::Task<std::optional<UserProfile>> getUserProfile(bool skipStatistics = false);
    /// Always a value: every failure reads as zeros.
    QCoro::Task<LearningStatistics> getLearningStatistics();
    /// The ten tiles, in display order.
    QList<FeatureService> getFeatureServices() const;
    /// True once the server accepted the change and the stored record was updated; a refusal
    /// (any `success` false, or a code other than 2000, 0 or none) stores nothing.
    QCoro::Task<bool> updateUserProfile(UserProfile profile);

    /// Writes the profile's nickname, avatar, phone and gender into the signed-in user's stored
    /// record (an absent profile value keeps the record's). For changes the server has accepted.
    QCoro::Task<> storeAcceptedProfile(UserProfile profile);

    void setStatisticsSource(StatisticsSource source) { m_statistics = std::move(source); }
    const StatisticsSource &statisticsSource() const { return m_statistics; }

private:
    UserProfileService();

    MineApi m_api;
    StatisticsSource m_statistics;
};
