// The personal centre: one frame of the user card's light band (the band layer alone, and the
// whole card as a repaint of its area draws it), and the first build of the tab, laid out and
// painted at 700 x 1000, with a signed-in profile and the ten tiles.
#include "bench_suite.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "modules/mine/mine_controller.h"
#include "modules/mine/mine_page.h"
#include "modules/mine/services/user_profile_service.h"
#include "modules/mine/views/user_profile_card.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>

namespace {

UserProfile benchProfile()
{
    UserProfile p;
    p.id = QStringLiteral("12345678901");
    p.username = QStringLiteral("阿丽娜");
    p.gender = UserGender::female;
    p.learningStatistics = { 1200, 35, 12 };
    return p;
}

void BM_UserCardBandFrame(benchmark::State &state)
{
    const bool wholeCard = state.range(0) == 1;
    UserProfileCard card(benchProfile(), {});
    card.resize(640, 150);
    card.show();
    QCoreApplication::processEvents();
    QImage target(card.size(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        // The band's position of the next 16 ms frame.
        card.shimmer().setCurrentTime((frame++ * 16) % UserProfileCard::shimmerMs);
        target.fill(Qt::transparent);
        QPainter p(&target);
        if (wholeCard)
            card.render(&p);
        else
            card.bandLayer()->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_UserCardBandFrame)->Arg(0)->Arg(1)->ArgName("whole_card")->Unit(benchmark::kMicrosecond);

void BM_MineTabFirstBuild(benchmark::State &state)
{
    MineController &controller = fw::Container::instance().find<MineController>();
    QImage target(700, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        MinePage page;
        page.resize(700, 1000);
        page.show();
        QCoreApplication::processEvents();
        QPainter p(&target);
        page.render(&p);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
        state.PauseTiming();
        page.hide();
        state.ResumeTiming();
    }
    state.counters["tiles"] = double(controller.featureServices.value().size());
}
BENCHMARK(BM_MineTabFirstBuild)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("mine_centre")(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    // The controller's first load asks the server for the activity: a closed local port answers at once.
    qputenv("ZORVIK_API_BASE_URL", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        auto sp = std::make_unique<SpService>();
        QCoro::waitFor(sp->init());
        fw::Container &c = fw::Container::instance();
        c.put<SpService>(std::move(sp));
        c.put<AuthService>(std::make_unique<AuthService>()).isLoggedIn.set(true);
        UserManager::instance().userInfo.set(
            UserInfoBean{ .userId = QStringLiteral("12345678901"), .nickname = QStringLiteral("阿丽娜") });
        // The controller as the tab holds it after its first load, without its listeners.
        auto controller = std::make_unique<MineController>();
        controller->userProfile.set(benchProfile());
        controller->featureServices.set(UserProfileService::instance().getFeatureServices());
        controller->userRanking.set(
            MineUserRanking{ 7, QStringLiteral("12345678901"), QStringLiteral("阿丽娜"), true });
        c.put<MineController>(std::move(controller));
        bench::runBenchmarks(argc, argv);
        UserManager::resetInstance();
        c.reset();
    }
    return 0;
}
