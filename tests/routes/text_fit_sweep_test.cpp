// Every text fits at every font step: each route of the route table at the normal and the largest
// text scale, narrow and wide, with no visible label cut and no two visible labels on each other.
#include "routes_fixture.h"

#include "app_pages.h"
#include "config/routes.h"
#include "design/app_font.h"
#include "global/ensure_auth_middleware.h"
#include "global/services/font_size_service.h"
#include "modules/epub_reader/epub_fixture.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/home/home_controller.h"
#include "text_fit.h"
#include "utils/screen_utils.h"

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
    bool withBook = false; // opened with a sample book as its argument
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
    static const QHash<QString, const char *> skipped{};
    return skipped;
}

/// Pages known to break the newer rules of the sweep (texts that grow with the scale, and grow
/// while they show; short words kept whole), each with what is still wrong. Their faults are
/// printed, not failed on, while the rest of the sweep holds them as every other page; a page that
/// passes all rules fails until it is taken off this list.
const QHash<QString, const char *> &knownScaleFaults()
{
    static const QHash<QString, const char *> known{
        { Routes::dev, "section titles and fields of fixed pixel sizes" },
        { Routes::epubReaderView, "the page number and chapter title keep the size they were built at" },
        { Routes::splash, "the painted titles of fixed pixel sizes" },
    };
    return known;
}

/// Whether `fault` breaks one of the rules `knownScaleFaults` excuses.
bool isScaleRuleFault(const QString &fault)
{
    return fault.contains(QStringLiteral("a short word broken")) || fault.contains(QStringLiteral("\"(icon)\""));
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
        if (page.name == Routes::epubReaderView) {
            // The reader needs its book: a small sample one, parsed as the shelf would.
            stops.append({ page.name, page.name, -1, false, true });
            continue;
        }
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
        if (stop.withBook)
            push(stop.location, QVariantMap{ { QStringLiteral("book"), QVariant::fromValue(sampleBook()) } });
        else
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
        // A resize soon after another is classified once the window has settled (half a second
        // later); pages sized for the class rebuild then. What they build for the final class counts.
        waitUntil([&] { return ScreenUtils::instance().isLargeScreen() == (width >= ScreenUtils::tabletMinWidth); },
            2 * ScreenUtils::metricsSettleMs);
        // Pages that lay themselves out anew for a width (landscape or not) do so on the next turns.
        spinEvents(10);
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

    /// A small book of two chapters stored in the data folder.
    EpubBookModel sampleBook()
    {
        const QString file
            = EpubBuilder::sample().writeTo(QDir(home).filePath(QStringLiteral("documents/sample.epub")));
        EpubService service;
        const std::optional<EpubBookModel> book = runTask(service.parseEpubFile(file));
        EXPECT_TRUE(book.has_value());
        return book.value_or(EpubBookModel{});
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
    // Whatever scale an earlier page left in use, this one starts at the normal one.
    setScale(1.0);

    // The sizes of the texts at 100 %, after the scale changed while the page was open, and on
    // a page opened at the scale: every text grows with the scale, and grows while it shows.
    QHash<QString, QList<int>> normal;
    QHash<QString, QList<int>> changedLive;
    QHash<QString, QList<int>> openedAtLargest;
    struct Step {
        const char *what;
        qreal scale;
        bool reopen;
        int width;
        QHash<QString, QList<int>> *sizes = nullptr;
    };
    // The scale changed while the page is open, then the page built at it.
    const Step steps[] = {
        { "100 %", 1.0, true, 700 },
        { "100 %", 1.0, false, 1400, &normal },
        { "160 % after opening", largest, false, 1400, &changedLive },
        { "160 % after opening", largest, false, 700 },
        { "160 % opened at it", largest, true, 700 },
        { "160 % opened at it", largest, false, 1400, &openedAtLargest },
    };
    const bool known = knownScaleFaults().contains(stop.route);
    QStringList excused;
    for (const Step &step : steps) {
        if (step.reopen) {
            // Opened at the width it is checked at: a page picks its size class when it is built.
            app->window()->resize(step.width, 800);
            ASSERT_TRUE(open(stop)) << stop.location.toStdString() << " does not stay open";
        }
        if (!qFuzzyCompare(fonts->currentScale.value(), step.scale))
            setScale(step.scale);
        ASSERT_DOUBLE_EQ(AppFont::scale(), step.scale) << step.what;
        QStringList faults = faultsAt(step.width);
        if (known) {
            for (const QString &fault : faults)
                if (isScaleRuleFault(fault))
                    excused << fault;
            faults.removeIf(isScaleRuleFault);
        }
        if (step.sizes && nav().currentPage())
            *step.sizes = testsupport::textSizes(nav().currentPage());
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
    const QStringList fixedSizes = testsupport::textScaleFaults(normal, openedAtLargest, largest);
    const QStringList stale = testsupport::textScaleFaults(openedAtLargest, changedLive, 1.0);
    if (known) {
        excused << fixedSizes << stale;
        EXPECT_FALSE(excused.isEmpty()) << stop.route.toStdString()
                                        << " follows every rule now: take it off the list of known faults";
        std::cout << stop.route.toStdString() << " (known: " << knownScaleFaults().value(stop.route) << "):\n  "
                  << excused.join(QStringLiteral("\n  ")).toStdString() << '\n';
    } else {
        EXPECT_TRUE(fixedSizes.isEmpty())
            << "texts that keep their size at 160 %:\n  " << fixedSizes.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(stale.isEmpty()) << "texts that keep the size they were built at when the scale changes:\n  "
                                     << stale.join(QStringLiteral("\n  ")).toStdString();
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
    std::cout << "skipped by the text sweep: "
              << (skippedNotes.isEmpty() ? std::string("none") : skippedNotes.join(QStringLiteral("; ")).toStdString())
              << '\n';
}
