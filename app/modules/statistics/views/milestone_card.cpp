/*
 * Builds the card that lists milestones by kind and lets the user share them. build() asks the
 * service for the statuses, based on the controller's statistics, and turns them into items; a tap
 * on one that can be shared starts _handleShareMilestone(). That task shares the statistics poster
 * first, if there are figures for it, then marks the milestone and the day as shared through the
 * service. It works from figures read at the moment of the tap, so it needs neither the controller
 * nor the card while it waits.
 */
#include "modules/statistics/views/milestone_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/platform/haptics.h"
#include "global/services/learning_milestone_service.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/milestones/milestone_icon.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_palette.h"
#include "modules/statistics/views/statistics_posters.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/gradient_circle.h"
#include "widgets/plain_ui.h"

#include <QPointer>

#include <exception>
#include <stdexcept>

namespace {

QWidget *milestoneItem(bool dark, const MilestoneStatus &status, std::function<void()> share)
{
    const LearningMilestone &m = status.milestone;
    const QColor primary = QColor::fromRgba(m.primaryColor);
    const QColor secondary = QColor::fromRgba(m.secondaryColor);
    const QColor grey = StatisticsPalette::lightSlate();
    const bool unlocked = status.isUnlocked;
    const QBrush fill = unlocked ? RoundedPanel::diagonalGradient({ StatisticsPalette::withAlpha(primary, 0.10),
                            StatisticsPalette::withAlpha(secondary, 0.05) })
                                 : QBrush(StatisticsPalette::withAlpha(grey, 0.08));
    PlainUi::TapPanel *item = PlainUi::tapPanel(fill, 14, QBoxLayout::LeftToRight, QMargins(12, 10, 12, 10), 12,
        unlocked ? StatisticsPalette::withAlpha(primary, 0.3) : StatisticsPalette::withAlpha(grey, 0.3), 1);
    item->setObjectName(QStringLiteral("milestoneItem_") + m.id);
    item->setProperty("unlocked", unlocked);
    // Only an unlocked milestone not shared yet takes a tap, whether or not it is still reached.
    const bool tappable = unlocked && !status.isShared;
    item->setProperty("tappable", tappable);
    // The action is moved into a tappable item and otherwise dropped, so a locked or already
    // shared item has nothing to run; the arrow cursor shows this.
    if (tappable)
        item->onTap = std::move(share);
    else
        item->setCursor(Qt::ArrowCursor);

    auto *circle = new GradientCircle(40, 1);
    circle->setColours(
        unlocked ? QList<QColor>{ primary, secondary } : QList<QColor>{ grey, grey }, StatisticsPalette::white());
    circle->setGlyph(milestoneIcon(m.iconName));
    PlainUi::boxOf(item)->addWidget(circle);

    auto *texts = PlainUi::vbox(nullptr, 2);
    auto *titleLine = PlainUi::hbox(nullptr, 4);
    titleLine->addWidget(PlainUi::label(m.title, 14, QFont::Bold, unlocked ? DesignTokens::mainText(dark) : grey));
    if (status.isShared) {
        auto *check = new GlyphIcon(Icons::check_circle, 16, StatisticsPalette::successGreen());
        check->setObjectName(QStringLiteral("milestoneSharedMark"));
        titleLine->addWidget(check);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    // Wraps: the large layout's right column is narrow.
    texts->addWidget(PlainUi::label(
        m.description, 12, QFont::Normal, DesignTokens::secondaryText(dark), Qt::AlignLeft | Qt::AlignVCenter, true));
    PlainUi::boxOf(item)->addLayout(texts, 1);

    // The lock goes by isReached, not isUnlocked. A milestone unlocked earlier but no longer
    // reached thus keeps its colours and, if not shared, its tap, yet shows the lock. One that is
    // reached and already shared gets neither icon here, just the check mark beside its title.
    if (!status.isReached) {
        auto *lock = new GlyphIcon(Icons::lock, 20, grey);
        lock->setObjectName(QStringLiteral("milestoneLock"));
        PlainUi::boxOf(item)->addWidget(lock);
    } else if (unlocked && !status.isShared) {
        auto *shareIcon = new GlyphIcon(Icons::share, 20, primary);
        shareIcon->setObjectName(QStringLiteral("milestoneShareIcon"));
        PlainUi::boxOf(item)->addWidget(shareIcon);
    }
    return item;
}

} // namespace

std::optional<MilestoneCard::PosterFigures> MilestoneCard::posterFigures(const LearningStatisticsController &controller)
{
    if (!controller.statistics.value())
        return std::nullopt;
    return PosterFigures{ controller.learningAchievementLevel(), *controller.statistics.value() };
}

QWidget *MilestoneCard::build(bool dark, const LearningStatisticsController &controller)
{
    RoundedPanel *card = StatisticsCards::buildSectionCard(dark, Icons::emoji_events, QStringLiteral("里程碑成就"));
    card->setObjectName(QStringLiteral("milestoneCard"));
    PlainUi::boxOf(card)->addWidget(PlainUi::label(QStringLiteral("分享你的学习成就，激励更多人一起学习"), 12,
        QFont::Normal, DesignTokens::secondaryText(dark), Qt::AlignLeft | Qt::AlignVCenter, true));
    LearningMilestoneService *service = LearningMilestoneService::to();
    // Without the service or the statistics there is nothing to judge the milestones by, so the
    // card keeps just its heading and the intro line.
    if (!service || !controller.statistics.value())
        return card;
    const QList<MilestoneStatus> statuses = service->getMilestoneStatuses(*controller.statistics.value());
    // The items outlive this call and may outlive the controller, so their taps hold a QPointer,
    // which turns null when the controller is deleted, and not the reference.
    const QPointer<const LearningStatisticsController> owner(&controller);
    struct Group {
        MilestoneType type;
        const char *title;
    };
    const Group groups[] = { { MilestoneType::continuousDays, "连续学习" }, { MilestoneType::totalWords, "累计单词" },
        { MilestoneType::masteryRate, "掌握率" } };
    auto *column = PlainUi::vbox(nullptr, 16);
    for (const Group &g : groups) {
        QList<MilestoneStatus> members;
        for (const MilestoneStatus &st : statuses)
            if (st.milestone.type == g.type)
                members.append(st);
        if (members.isEmpty())
            continue;
        auto *group = new QWidget;
        auto *v = PlainUi::vbox(group, 8);
        v->addWidget(
            PlainUi::label(QString::fromUtf8(g.title), 13, QFont::DemiBold, DesignTokens::secondaryText(dark)));
        for (const MilestoneStatus &st : members) {
            // Copied because st refers into members, which is gone at the end of this pass, before
            // a tap can arrive.
            const LearningMilestone milestone = st.milestone;
            v->addWidget(milestoneItem(dark, st, [owner, milestone] {
                const std::optional<PosterFigures> figures = owner ? posterFigures(*owner) : std::nullopt;
                fw::fireAndForget(_handleShareMilestone(milestone, figures), QStringLiteral("MilestoneCard.share"));
            }));
        }
        column->addWidget(group);
    }
    PlainUi::boxOf(card)->addLayout(column);
    return card;
}

// The parameters are taken by value because they are read after suspension points, when the tap
// handler's own variables are gone; references would dangle.
QCoro::Task<> MilestoneCard::_handleShareMilestone(LearningMilestone milestone, std::optional<PosterFigures> figures)
{
    try {
        // Feedback only: a haptic layer that fails must not keep the user from sharing.
        fw::Haptics::instance().perform(fw::Haptics::Kind::mediumImpact);
    } catch (const std::exception &e) {
        LogUtils::printLog(logTag, QStringLiteral("震动失败: ") + QString::fromUtf8(e.what()));
    }
    std::exception_ptr failure;
    try {
        if (figures) {
            const LearningStatisticsDto &s = figures->statistics;
            auto sharing = StatisticsPosters::shareStatistics(figures->level, int(s.continuousLearningDays),
                int(s.totalMasteredWords), int(s.totalReviewWords), int(s.totalLearningMinutes),
                int(s.totalLearnedWords));
            // Waited for before anything is marked, so a poster that fails with an exception
            // leaves the milestone unshared and open to another tap.
            co_await std::move(sharing);
        }
        // Held in a QPointer, as the service can be deleted while the task is suspended. It is
        // tested again after the wait, before hasSharedToday() is called on it.
        QPointer<LearningMilestoneService> service = LearningMilestoneService::to();
        if (!service)
            throw std::runtime_error("LearningMilestoneService not registered");
        auto marking = service->markMilestoneShared(milestone.id);
        co_await std::move(marking);
        if (!service)
            throw std::runtime_error("LearningMilestoneService went away");
        // The day needs its mark just once: when the service already reports a share for today, a
        // further milestone skips this step.
        if (!service->hasSharedToday()) {
            auto today = service->markSharedToday();
            co_await std::move(today);
        }
        ToastUtils::showSuccess(QStringLiteral("分享成功！"));
        LogUtils::printLog(logTag, QStringLiteral("里程碑分享完成: ") + milestone.id);
    } catch (...) {
        // Catches every exception type, including the two thrown above for a missing service.
        // Logging and the error toast follow after the handler, from the stored pointer.
        failure = std::current_exception();
    }
    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("分享失败: ") + fw::describeException(failure));
        ToastUtils::showError(QStringLiteral("分享失败，请重试"));
    }
}
