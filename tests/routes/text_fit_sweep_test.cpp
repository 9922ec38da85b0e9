// Every text fits at every font step: each route of the route table at the normal and the largest
// text scale, narrow and wide, with no visible label cut and no two visible labels on each other.
#include "routes_fixture.h"

#include "app_pages.h"
#include "config/routes.h"
#include "global/ensure_auth_middleware.h"
#include "global/services/font_size_service.h"
#include "modules/home/home_controller.h"
#include "text_fit.h"

#include <QDir>
#include <QLabel>

using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

/// One place of the sweep: a route with the location (and arguments) that opens it with content.
struct SweepStop {
    QString route;
    QString location;
    int homeTab = -1; // the home's tab to show, or -1
    bool signedIn = false;
};

/// The location that opens `route` with its fixture arguments: path parameters name built-in
/// content where the page has some.
QString fixtureLocation(const QString &route)
{
    if (route == Routes::grammarDetail)
        return QStringLiteral("/grammarDetail/noun_cases");
    if (route == Routes::grammarTest)
        return QStringLiteral("/grammarTest/noun_cases");
    if (route == Routes::pronunciationRuleDetail)
        return QStringLiteral("/pronunciation/rule/3");
    QString location = route;
    static const QRegularExpression parameter(QStringLiteral(":[A-Za-z]+"));
    return location.replace(parameter, QStringLiteral("7"));
}

/// Routes the sweep cannot open, each with why.
const QHash<QString, const char *> &skippedRoutes()
{
    static const QHash<QString, const char *> skipped{
        { Routes::epubReaderView, "opened without a book it says so and leaves by itself" },
    };
    return skipped;
}

QList<SweepStop> sweepStops()
{
    QList<SweepStop> stops;
    for (const fw::RoutePage &page : AppPages::pages()) {
        if (skippedRoutes().contains(page.name))
            continue;
        if (page.name == Routes::home) {
            // Each tab, with the signed-out prompts and with the user's own cards.
            for (bool signedIn : { false, true })
                for (int tab = 0; tab < 5; ++tab)
                    stops.append({ page.name, page.name, tab, signedIn });
            continue;
        }
        // A route behind the sign-in guard opens signed in.
        const bool guarded = std::any_of(page.middlewares.begin(), page.middlewares.end(), [](const auto &middleware) {
            return std::dynamic_pointer_cast<EnsureAuthMiddleware>(middleware) != nullptr;
        });
        stops.append({ page.name, fixtureLocation(page.name), -1, guarded });
    }
    return stops;
}

std::string stopName(const ::testing::TestParamInfo<SweepStop> &info)
{
    QString name = info.param.route.mid(1);
    if (info.param.homeTab >= 0)
        name += QStringLiteral("_tab%1").arg(info.param.homeTab);
    if (info.param.signedIn)
        name += QStringLiteral("_signed_in");
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]"));
    name.replace(other, QStringLiteral("_"));
    return name.isEmpty() ? std::string("root") : name.toStdString();
}

void PrintTo(const SweepStop &stop, std::ostream *out)
{
    *out << stop.location.toStdString();
    if (stop.homeTab >= 0)
        *out << " tab " << stop.homeTab;
    if (stop.signedIn)
        *out << " signed in";
}

} // namespace

class TextFitSweepTest : public RoutesFixture, public ::testing::WithParamInterface<SweepStop> {
protected:
    void SetUp() override
    {
        RoutesFixture::SetUp();
        fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        spinEvents(0);
    }

    void setScale(qreal scale)
    {
        runTask(fonts->setFontSizeValue(scale));
        spinEvents(10);
    }

    /// Opens the stop's route afresh; false when it does not stay open.
    bool open(const SweepStop &stop)
    {
        // Through a page of its own, as a learner reopens it: the old page and its controllers go first.
        replaceAll(Routes::completeInfo);
        if (!waitUntil([] { return nav().currentName() == Routes::completeInfo; }))
            return false;
        spinEvents(5);
        replaceAll(stop.location);
        if (!waitUntil([&] { return nav().currentName() == stop.route; }, 3000))
            return false;
        if (stop.homeTab >= 0) {
            auto *controller = fw::Container::instance().tryFind<HomeController>();
            if (!controller)
                return false;
            controller->setCurrentTabIndex(stop.homeTab);
        }
        spinEvents(30); // first frame, controllers' onReady, their failed calls
        return nav().currentName() == stop.route;
    }

    /// The faults of the current page at `width`.
    QStringList faultsAt(int width)
    {
        app->window()->resize(width, 800);
        QStringList faults;
        // A page may rebuild on the turn after a resize, and bars slide in: what it settles on counts.
        waitUntil(
            [&] {
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QWidget *page = nav().currentPage();
                faults = page ? testsupport::textFitFaults(page) : QStringList{ QStringLiteral("no page") };
                return faults.isEmpty();
            },
            1000);
        return faults;
    }

    FontSizeService *fonts = nullptr;
};

TEST_P(TextFitSweepTest, TextsFitAtEveryStep)
{
    const SweepStop stop = GetParam();
    if (stop.signedIn)
        signIn(QStringLiteral("tok-4242"),
            UserInfoBean{ .userId = QStringLiteral("u-4242"), .nickname = QStringLiteral("阿丽娜·彼得罗夫娜") });
    startApp();
    app->window()->show();
    const qreal largest = FontSizeService::maxScale;

    struct Step {
        const char *what;
        qreal scale;
        bool reopen;
        int width;
    };
    // The scale changed while the page is open, then the page built at it.
    const Step steps[] = {
        { "100 %", 1.0, true, 700 },
        { "100 %", 1.0, false, 1400 },
        { "160 % after opening", largest, false, 1400 },
        { "160 % after opening", largest, false, 700 },
        { "160 % opened at it", largest, true, 700 },
        { "160 % opened at it", largest, false, 1400 },
    };
    for (const Step &step : steps) {
        if (step.reopen) {
            ASSERT_TRUE(open(stop)) << stop.location.toStdString() << " does not stay open";
        }
        if (!qFuzzyCompare(fonts->currentScale.value(), step.scale))
            setScale(step.scale);
        const QStringList faults = faultsAt(step.width);
        if (!faults.isEmpty()) {
            // The window as it failed, to look at beside the list.
            const QString file = QDir(testenv::artefactDir(QStringLiteral("text_fit")))
                                     .filePath(QStringLiteral("%1_%2_%3.png")
                                                   .arg(QString::fromStdString(stopName({ stop, 0 })))
                                                   .arg(qRound(step.scale * 100))
                                                   .arg(step.width));
            testenv::savePng(app->window()->grab().toImage(), file);
        }
        EXPECT_TRUE(faults.isEmpty()) << step.what << " at " << step.width << " px:\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    setScale(1.0);
}

INSTANTIATE_TEST_SUITE_P(Routes, TextFitSweepTest, ::testing::ValuesIn(sweepStops()), stopName);

// Every route of the table is swept or named as skipped with why.
TEST(TextFitSweepCoverage, EveryRouteIsSweptOrSkippedWithAReason)
{
    QSet<QString> swept;
    for (const SweepStop &stop : sweepStops())
        swept.insert(stop.route);
    QStringList skippedNotes;
    for (const fw::RoutePage &page : AppPages::pages()) {
        if (skippedRoutes().contains(page.name)) {
            EXPECT_FALSE(swept.contains(page.name));
            skippedNotes << page.name + QStringLiteral(": ") + QString::fromUtf8(skippedRoutes().value(page.name));
            continue;
        }
        EXPECT_TRUE(swept.contains(page.name)) << page.name.toStdString();
    }
    EXPECT_EQ(swept.size() + skippedRoutes().size(), AppPages::pages().size());
    std::cout << "skipped by the text sweep:\n  " << skippedNotes.join(QStringLiteral("\n  ")).toStdString() << '\n';
}
