/*
 * Merges the catalogue's levels with the stored progress, publishes them in levels and scrolls to
 * the first one not completed. onInit fetches the progress service before loading, because the
 * merge reads it. The same load runs again after a level closes and after either menu action.
 * Level records are shared pointers changed in place, so all holders see the new state. The scroll
 * target is a level's index times the row pitch, which the page supplies.
 */
#include "modules/quest_learning/quest_map_controller.h"

#include "config/routes.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "utils/log_utils.h"
#include "widgets/scroll_controller.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <exception>

namespace {

const QString kMapTag = QStringLiteral("QuestMapController");

void mapLog(const QString &message)
{
    LogUtils::printLog(kMapTag, message);
}

} // namespace

QuestMapController::QuestMapController(QuestDataManager *catalogue, QObject *parent)
    : BaseController(parent), scrollController(new ScrollController(this)),
      m_catalogue(catalogue ? catalogue : &QuestDataManager::instance())
{
}

QuestMapController::~QuestMapController() = default;

void QuestMapController::onInit()
{
    BaseController::onInit();
    isLoading.set(true);
    _initProgressService();
    _loadLevels();
}

// The animation drives the scroll controller, so it stops first. Clearing the pointer lets a late
// scrollToCurrentLevel see that there is nothing left to scroll.
void QuestMapController::onClose()
{
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    delete scrollController;
    scrollController = nullptr;
    BaseController::onClose();
}

void QuestMapController::_initProgressService()
{
    progressService = &QuestProgressService::ensureRegistered();
}

// An exception is logged and isLoading is still lowered at the end, so a failed load does not
// leave the page on its loading view. If it comes before levels.set, the previous list stays.
void QuestMapController::_loadLevels()
{
    isLoading.set(true);
    try {
        m_catalogue->initialize();
        const QuestLevelList &all = m_catalogue->getAllLevels();
        mapLog(QStringLiteral("数据统计: ") + toQString(m_catalogue->getStatistics().dump()));
        for (const QuestLevelPtr &level : all) {
            // Every level is open on the map whatever the progress says; only completion, score
            // and date come from the store.
            level->isUnlocked = true;
            const LevelProgressData *entry = progressService ? progressService->levelProgress().value(level->levelId)
                                                             : nullptr;
            // Completed follows a passed test; an opened level's record alone is no pass.
            const bool completed = (entry && entry->isCompleted)
                || (progressService && progressService->completedLevels().contains(level->levelId));
            level->isCompleted = completed;
            if (entry) {
                level->score = entry->score;
                level->completedAt = entry->completedAt;
            }
        }
        // Published after the merge, so observers get levels that already carry their progress.
        levels.set(all);
        mapLog(QStringLiteral("关卡数据加载完成，共 %1 关").arg(all.size()));
        // The flag claims the scroll: of this load and the page's relayout, the first to find it
        // lowered raises it, and the other leaves the scroll alone.
        if (!scrollInitialized) {
            scrollInitialized = true;
            _scrollToCurrentLevel();
        }
    } catch (...) {
        LogUtils::printErrorStack(QStringLiteral("加载关卡失败: ") + fw::describeException(std::current_exception()), {},
                                  QStringLiteral("QuestMapController._loadLevels"));
    }
    isLoading.set(false);
}

// Lowering the flag makes this reload scroll to the current level again.
void QuestMapController::refreshLevels()
{
    scrollInitialized = false;
    _loadLevels();
}

// Finds the first level not completed, even if later ones are: completed, open, completed gives 1.
// When all are completed it is the last index, so 4 for five levels.
std::optional<int> QuestMapController::getCurrentLevelIndex() const
{
    if (levels.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < levels.size(); ++i)
        if (!levels()[i]->isCompleted)
            return int(i);
    return int(levels.size() - 1);
}

// A zero or negative pitch is ignored and the last usable one is kept, 110 at the start.
void QuestMapController::setItemHeight(double itemHeight)
{
    if (itemHeight > 0)
        m_itemHeight = itemHeight;
}

void QuestMapController::_scrollToCurrentLevel()
{
    // The pitch is read when the wait is over, so it is the pitch of the layout then on screen.
    QPointer<QuestMapController> self(this);
    fw::Clock::instance().singleShot(scrollDelayMs, this, [self] {
        if (self && !self->closed())
            self->scrollToCurrentLevel(self->m_itemHeight);
    });
}

// Does nothing while no scroll area is attached, and then leaves lastScrollOffset as it was. Index
// 3 with a pitch of 110 scrolls to 330.
void QuestMapController::scrollToCurrentLevel(double itemHeight)
{
    if (closed() || !scrollController || !scrollController->hasClients())
        return;
    const std::optional<int> index = getCurrentLevelIndex();
    if (!index)
        return;
    const double offset = std::max(0.0, *index * itemHeight);
    m_lastScrollOffset = offset;
    _animateScroll(offset);
    mapLog(QStringLiteral("滚动到关卡索引: %1, 偏移: %2").arg(*index).arg(offset));
}

QEasingCurve QuestMapController::scrollCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts implicitly at (0, 0) and has to end at (1, 1); the two control points are
    // those of the usual CSS ease-in-out.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// A running scroll is stopped first, so two animations never pull at the same area. The new one
// starts from the present offset and so carries on without a jump.
void QuestMapController::_animateScroll(double offset)
{
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    auto *animation = new QVariantAnimation(this);
    m_scrollAnimation = animation;
    animation->setDuration(scrollAnimationMs);
    animation->setEasingCurve(scrollCurve());
    animation->setStartValue(scrollController->offset());
    animation->setEndValue(offset);
    // Guarded because onClose deletes the scroll controller, and a value change must not reach it
    // after that.
    QPointer<ScrollController> target(scrollController);
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant &value) {
        if (target)
            target->jumpTo(value.toDouble());
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Taking the pointer by value keeps the level record alive while the coroutine waits for the
// navigation.
QCoro::Task<> QuestMapController::startLevel(QuestLevelPtr level)
{
    if (!level)
        co_return;
    QPointer<QuestMapController> self(this);
    mapLog(QStringLiteral("开始关卡: ") + level->levelName);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("level"), QVariant::fromValue(level));
    QString route = Routes::questLearning;
    co_await fw::Navigator::instance().toNamed(route, arguments);
    // The map may have been closed or destroyed during the wait, so nothing is reloaded then.
    if (!self || self->closed())
        co_return;
    refreshLevels();
    mapLog(QStringLiteral("从关卡返回，已刷新地图状态"));
}

// The level records hold copies of the progress, so a change in the service shows only after the
// reload.
void QuestMapController::resetAllProgress()
{
    if (progressService)
        progressService->resetAllProgress();
    refreshLevels();
}

// Changes the store first and reloads second; the other way round the map would show the old
// state.
void QuestMapController::unlockAllLevels()
{
    if (progressService)
        progressService->unlockAllLevels();
    refreshLevels();
}
