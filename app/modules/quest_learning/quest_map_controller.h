#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/quest_learning/models/quest_level_model.h"

#include <QEasingCurve>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class QuestDataManager;
class QuestProgressService;
class QVariantAnimation;
class ScrollController;

/// The quest map's state: the catalogue merged with the progress, the scroll to the first level
/// never opened, opening a level and the two menu actions.
class QuestMapController : public BaseController {
    Q_OBJECT
public:
    static constexpr qint64 scrollDelayMs = 300;
    static constexpr int scrollAnimationMs = 500;
    static constexpr double defaultItemHeight = 110;

    /// `catalogue` null: the run's one catalogue.
    explicit QuestMapController(QuestDataManager *catalogue = nullptr, QObject *parent = nullptr);
    ~QuestMapController() override;

    fw::ObservableList<QuestLevelPtr> levels;
    QuestProgressService *progressService = nullptr;
    ScrollController *scrollController = nullptr; ///< owned; the page attaches its scroll area
    bool scrollInitialized = false;

    void onInit() override;
    void onClose() override;

    void refreshLevels();
    std::optional<int> getCurrentLevelIndex() const;
    void scrollToCurrentLevel(double itemHeight);
    void markScrollInitialized() { scrollInitialized = true; }
    /// The row pitch of the layout on screen (110, 140 or 145): the scroll lands on the current node.
    void setItemHeight(double itemHeight);
    double itemHeight() const { return m_itemHeight; }

    QCoro::Task<> startLevel(QuestLevelPtr level);
    void resetAllProgress();
    void unlockAllLevels();

    /// The last scroll target asked for (tests, the page's logs); none before the first.
    std::optional<double> lastScrollOffset() const { return m_lastScrollOffset; }
    /// Ease-in-out: slow start, slow end.
    static QEasingCurve scrollCurve();

private:
    void _initProgressService();
    void _loadLevels();
    void _scrollToCurrentLevel();
    void _animateScroll(double offset);

    QuestDataManager *m_catalogue;
    double m_itemHeight = defaultItemHeight;
    std::optional<double> m_lastScrollOffset;
    QPointer<QVariantAnimation> m_scrollAnimation;
};
