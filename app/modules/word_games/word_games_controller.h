#pragma once

#include "base/base_controller.h"
#include "base/model/learning_mode.h"
#include "framework/completion.h"
#include "modules/study_plan/data_source_type.h"
#include "modules/word_games/models/game_models.h"
#include "modules/word_games/services/game_data_service.h"

#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class HttpUtils;

/// The games hub: the user's wordbooks, the chosen wordbook with its learning mode and word
/// source, the chosen game and the words loaded for it. Game pages find it in the container and
/// read `gameWords`, which only a successful `startGame` replaces.
class WordGamesController : public BaseController {
    Q_OBJECT
public:
    using SelectorOpener = std::function<QCoro::Task<std::optional<QVariantMap>>()>;

    /// `openSelector` empty: the wordbook selector sheet.
    explicit WordGamesController(
        HttpUtils *http = nullptr, SelectorOpener openSelector = {}, QObject *parent = nullptr);
    ~WordGamesController() override;

    fw::ObservableList<WordbookBrief> wordbooks;
    fw::Observable<std::optional<WordbookBrief>> selectedWordbook;
    fw::Observable<LearningMode> learningMode{ LearningMode::traditional };
    fw::Observable<DataSourceType> dataSource{ DataSourceType::newWords };
    fw::Observable<std::optional<GameType>> selectedGameType;
    fw::ObservableList<GameWord> gameWords;

    void onInit() override;
    void onClose() override;

    QCoro::Task<> openWordbookSelector();
    void selectGameType(GameType type);
    /// Loads `count` words of the chosen book into `gameWords`; true when words came. A call while
    /// a load runs shares that load's result instead of starting another.
    QCoro::Task<bool> startGame(int count);

    QCoro::Task<> _loadUserWordbooks();

private:
    QCoro::Task<bool> _load(int count);
    void _finishWaiters(bool result);

    GameDataService gameDataService;
    StudyPlanApi studyPlanApi;
    SelectorOpener m_openSelector;
    bool m_starting = false;
    std::vector<fw::Completion<bool>> m_waiters;
};
