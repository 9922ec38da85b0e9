// The learning statistics: rebuilding the seven- and 30-day panels of a check-in calendar with the
// badges and the local day lists (the store left out), merging five leaderboard pages into the
// 100 rows of the tab, and building and painting the statistics tab's phone layout.
#include "base/bean/leaderboard_response_dto.h"
#include "bench_suite.h"
#include "framework/container.h"
#include "global/services/learning_statistics_service.h"
#include "global/services/learning_statistics_storage_service.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/views/statistics_tab_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Thirty consecutive days ending today, keyed by ISO date; i = 0 is today.
QHash<QString, LearningStatisticsService::CheckInDay> calendar(const QDate &today)
{
    QHash<QString, LearningStatisticsService::CheckInDay> days;
    for (int i = 0; i < 30; ++i) {
        const QString key = today.addDays(-i).toString(QStringLiteral("yyyy-MM-dd"));
        // Every fourth day counting back from today, today included, gets false: 8 of the 30 days.
        // The third value climbs from 10 to 97, and the fourth cycles from 5 to 24.
        days.insert(key, LearningStatisticsService::CheckInDay{ key, i % 4 != 0, 10 + i * 3, 5 + i % 20 });
    }
    return days;
}

LearningStatisticsDto serverRecord()
{
    LearningStatisticsDto s;
    s.totalLearnedWords = 2400;
    s.totalMasteredWords = 1500;
    s.totalReviewWords = 320;
    s.todayLearnedWords = 150;
    s.todayLearningMinutes = 25;
    s.continuousLearningDays = 21;
    // Five slots with equal figures; their last values of 20.0 add up to 100.
    for (const char *slot : { "早晨", "上午", "下午", "晚上", "深夜" })
        s.timeSlotDistribution.append(LearningTimeSlotDto{ QString::fromUtf8(slot), 3, 40, 20.0 });
    return s;
}

void BM_StatisticsCalendarPostProcess(benchmark::State &state)
{
    // The date is read once, so the calendar's keys and the windows below agree even if the run
    // passes midnight.
    const QDate today = QDate::currentDate();
    const QHash<QString, LearningStatisticsService::CheckInDay> days = calendar(today);
    const LearningStatisticsDto server = serverRecord();
    for (auto _ : state) {
        // Each iteration starts from a fresh copy of the server record, so no lists from the
        // previous round are left in it.
        LearningStatisticsDto s = server;
        // Today counts as a day of the window: going back 6 days gives seven days, and going back
        // 29 gives thirty. These match the 7 and 30 passed to the window completion below.
        s.recentSevenDays = LearningStatisticsService::_buildLearningRecordsFromCheckIn(days, today, today.addDays(-6));
        s.learningCalendar
            = LearningStatisticsService::_buildLearningRecordsFromCheckIn(days, today, today.addDays(-29));
        // Comes after both lists are filled, since the badges are built from the whole record.
        const QList<LearningAchievement> badges = LearningStatisticsService::buildAchievements(s);
        // What a local save writes, without the store.
        const QString week = LearningStatisticsStorageService::_encodeList(
            LearningStatisticsStorageService::_completeWindow(s.recentSevenDays, 7, true));
        const QString month = LearningStatisticsStorageService::_encodeList(
            LearningStatisticsStorageService::_completeWindow(s.learningCalendar, 30, false));
        benchmark::DoNotOptimize(badges.data());
        // Using both sizes keeps the two encodings from being optimized away.
        benchmark::DoNotOptimize(week.size() + month.size());
    }
}
BENCHMARK(BM_StatisticsCalendarPostProcess)->Unit(benchmark::kMicrosecond);

// Pages hold 20 users and their ranks join without gap or overlap: page 3 covers ranks 41 to 60.
// The score drops by one per rank, from 999 at rank 1, so both orders agree.
LeaderboardResponseDto page(int number)
{
    LeaderboardResponseDto p;
    p.currentPage = number;
    // With 8 pages in total, the five merged below still stop short of the end, which fits hasMore
    // being true.
    p.totalPages = 8;
    p.hasMore = true;
    for (int r = (number - 1) * 20 + 1; r <= number * 20; ++r) {
        LeaderboardUserDto u;
        u.userid = QStringLiteral("user-%1").arg(r);
        u.nickname = QStringLiteral("学员%1").arg(r);
        u.rank = r;
        u.score = 1000.0 - r;
        p.topUsers.append(u);
    }
    return p;
}

void BM_LeaderboardMergeFivePages(benchmark::State &state)
{
    QList<LeaderboardResponseDto> pages;
    for (int i = 1; i <= 5; ++i)
        pages.append(page(i));
    for (auto _ : state) {
        // The merge starts from a copy of the first page and adds pages 2 to 5 in order. The
        // source pages stay unchanged, so each iteration does the same work.
        LeaderboardResponseDto merged = pages[0];
        for (int i = 1; i < 5; ++i)
            merged = merged.mergeWith(pages[i]);
        benchmark::DoNotOptimize(merged.topUsers.size());
    }
    // A fixed figure, 5 pages of 20 users, not counted from the merged result; it has to follow
    // any change to the page size or loop bounds.
    state.counters["rows"] = 100;
}
BENCHMARK(BM_LeaderboardMergeFivePages)->Unit(benchmark::kMicrosecond);

void BM_StatisticsPhoneLayoutBuildAndPaint(benchmark::State &state)
{
    // Registered before a view exists, since the views below are constructed without being passed
    // a controller. The container takes ownership, so this reference is good only until the
    // removal at the end.
    auto &controller
        = fw::Container::instance().put<LearningStatisticsController>(std::make_unique<LearningStatisticsController>());
    LearningStatisticsDto s = serverRecord();
    const QDate today = QDate::currentDate();
    const auto days = calendar(today);
    s.recentSevenDays = LearningStatisticsService::_buildLearningRecordsFromCheckIn(days, today, today.addDays(-6));
    s.learningCalendar = LearningStatisticsService::_buildLearningRecordsFromCheckIn(days, today, today.addDays(-29));
    // Filled before the loop, so the first view already has its data and setting it is not timed.
    controller.statistics.set(s);
    controller.achievements.set(LearningStatisticsService::buildAchievements(s));
    QImage image(420, 2600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new view per iteration puts construction, layout, painting and destruction all inside
        // the measured time.
        StatisticsTabView view;
        view.resize(420, 2600);
        view.show();
        // Lets the pending show and layout events run, so that the render below paints a page
        // already laid out.
        QApplication::processEvents();
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // The last view was destroyed with its loop iteration, so none outlives the controller.
    fw::Container::instance().remove<LearningStatisticsController>({}, true);
}
BENCHMARK(BM_StatisticsPhoneLayoutBuildAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("learning_statistics")(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Outlives the application object, being declared first, and is deleted with its contents when
    // main returns.
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
