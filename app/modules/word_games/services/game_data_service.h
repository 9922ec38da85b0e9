#pragma once

#include "modules/study_plan/study_plan_api.h"
#include "modules/word_games/models/game_models.h"

#include <QCoroTask>

/// Loads the words of a game through the study-plan words request. Never throws: a failed
/// request is reported as `failed`, a book without words as an empty list.
class GameDataService {
public:
    explicit GameDataService(HttpUtils *http = nullptr) : studyPlanApi(http) { }

    QCoro::Task<GameWordsResult> getGameWords(QString wordbookId, QString mode, bool isReview, int count);

private:
    StudyPlanApi studyPlanApi;
};
