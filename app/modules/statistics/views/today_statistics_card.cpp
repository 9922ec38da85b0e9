/*
 * Builds the card of today's two figures from the controller's statistics record and, when one of
 * them is above zero, puts a share chip in its header. A click on the chip starts a coroutine that
 * makes and shares the check-in poster from a copy of the record, so it no longer depends on the
 * controller.
 */
#include "modules/statistics/views/today_statistics_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/views/share_chip.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_palette.h"
#include "modules/statistics/views/statistics_posters.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <exception>

QWidget *TodayStatisticsCard::build(bool dark, const LearningStatisticsController &controller)
{
    using Controller = LearningStatisticsController;
    // `s` only refers to the controller's record, but the click handler's by-value capture copies
    // the record itself. A later reload therefore does not change what an existing chip shares.
    const LearningStatisticsDto &s = *controller.statistics.value();
    RoundedPanel *card = StatisticsCards::buildGlassCard(dark);
    card->setObjectName(QStringLiteral("todayStatisticsCard"));
    auto *head = PlainUi::hbox(nullptr, 8);
    head->addWidget(StatisticsCards::buildSectionTitle(dark, QStringLiteral("今日数据"), Icons::calendar_today), 1);
    // Either figure is enough: 0 words with 5 minutes still shows the chip, while 0 and 0 leave
    // the title alone in the header.
    if (s.todayLearnedWords > 0 || s.todayLearningMinutes > 0) {
        auto *chip = new ShareChip(QStringLiteral("打卡分享"));
        chip->setObjectName(QStringLiteral("dailyCheckInShareChip"));
        // The figures are those this chip was drawn with, as the user saw them.
        QObject::connect(chip, &ShareChip::clicked, chip,
            [s] { fw::fireAndForget(_shareDailyCheckIn(s), QStringLiteral("TodayStatisticsCard.share")); });
        head->addWidget(chip, 0, Qt::AlignVCenter);
    }
    PlainUi::boxOf(card)->addLayout(head);
    auto *row = PlainUi::hbox(nullptr, 8);
    row->addWidget(StatisticsCards::buildStatItem(dark, Icons::book, DesignTokens::primary(),
                       QStringLiteral("今日学习"), QStringLiteral("个"), QString::number(s.todayLearnedWords)),
        1);
    row->addWidget(
        StatisticsCards::buildStatItem(dark, Icons::timer, StatisticsPalette::fallRed(), QStringLiteral("今日时长"),
            QString(), Controller::formatLearningDuration(s.todayLearningMinutes)),
        1);
    PlainUi::boxOf(card)->addLayout(row);
    return card;
}

QCoro::Task<> TodayStatisticsCard::_shareDailyCheckIn(LearningStatisticsDto statistics)
{
    // The exception is kept and reported after the try block. Catching everything, not just
    // std::exception, matters because the click handler starts this task without awaiting it, so
    // no caller is there to handle a throw.
    std::exception_ptr failure;
    try {
        auto sharing = StatisticsPosters::shareDailyCheckIn(int(statistics.continuousLearningDays),
            int(statistics.todayLearnedWords), int(statistics.todayLearningMinutes));
        co_await std::move(sharing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("分享每日打卡失败: ") + fw::describeException(failure));
        ToastUtils::showError(QStringLiteral("分享失败，请重试"));
    }
}
