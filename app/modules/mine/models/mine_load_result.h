#pragma once

#include "modules/mine/models/feature_service.h"
#include "modules/mine/models/mine_ranking.h"
#include "modules/mine/models/user_profile.h"

#include <QList>
#include <QString>

#include <optional>

/// What one personal-centre load brought back; `error` only when `success` is false.
struct MineLoadResult {
    std::optional<UserProfile> profile;
    QList<FeatureService> featureServices;
    std::optional<MineUserRanking> userRanking;
    bool success = false;
    std::optional<QString> error;
};
