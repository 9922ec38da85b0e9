// How long a page takes to open: from the navigation call to the first frame painted of the new
// page, in a shown window on the app's route table, against a loopback server that answers at
// once. The four other home tabs (from the first), a dictionary entry, a wordbook's words, a
// flashcard run, a grammar topic and an article; and the first web page of the process, with what
// it waits for. Page transitions are off: the slide runs after that first frame. Beside them, the
// work of a tab switch's first frame alone, and the sidebar's share of it.
#include "bench_suite.h"

#include "app_pages.h"
#include "app_startup.h"
#include "base/bean/article_model.h"
#include "base/bean/user_info_bean.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/web_view.h"
#include "framework/route_scopes.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/dictionary_page.h"
#include "modules/dictionary/widgets/dictionary_result_widget.h"
#include "modules/home/home_controller.h"
#include "modules/home/home_page.h"
#include "modules/home/views/home_sidebar.h"
#include "modules/webview/web_view_page.h"
#include "support/app_services.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "utils/sp_service.h"
#include "widgets/toasts/toast_bar.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using testsupport::FakeServer;
using testsupport::Response;

// Opens pages in one shown window and times the wait with event filters that catch the first paint
// of the wanted widget. PageWorld builds the server, services, window and home page, and world
// points to it while the benchmarks run. Most openings go through openRoute; tabs, cached
// dictionary steps and web pages have loops of their own. Measurements begin at home and normally
// end there, ready for the next. The times are handed over with SetIterationTime, so settling and
// going back are not counted.
fw::Navigator &nav()
{
    return fw::Navigator::instance();
}

/// Notes the first paint of `target` or of anything inside it, on the clock it was given.
class FirstPaint : public QObject {
public:
    // The target is a function because the page usually does not exist yet; it is asked again at
    // paint events until one matches. The clock is kept by reference and must outlive this object.
    FirstPaint(std::function<QWidget *()> target, const QElapsedTimer &clock)
        : m_target(std::move(target)), m_clock(clock)
    {
        // On the application object the filter also sees widgets created later, which a filter on
        // a single widget could not.
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    bool painted() const { return m_atNs >= 0; }
    double ms() const { return m_atNs / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once a time is stored the first test fails, so later paints cannot overwrite it. The
        // widget check has to precede the static_cast below.
        if (m_atNs < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget *target = m_target();
            auto *widget = static_cast<QWidget *>(watched);
            // isAncestorOf is false for the widget itself, hence the separate comparison. The
            // filter runs before the widget handles the event, so the time is that of the paint's
            // start.
            if (target && (widget == target || target->isAncestorOf(widget)))
                m_atNs = m_clock.nsecsElapsed();
        }
        // Returning true would swallow the event and leave the widget unpainted.
        return false;
    }

private:
    std::function<QWidget *()> m_target;
    const QElapsedTimer &m_clock;
    // Negative means no paint was seen yet; painted() tests just that.
    qint64 m_atNs = -1;
};

/// Runs `navigate` and turns the event loop until `target` has painted; the milliseconds it
/// took, or -1 after `limitMs`.
double timeToFirstPaint(const std::function<void()> &navigate, std::function<QWidget *()> target, int limitMs = 10000)
{
    QElapsedTimer clock;
    // The filter is in place before the clock starts and navigate() runs, so a paint inside the
    // call itself is caught and the installation is not timed.
    FirstPaint paint(std::move(target), clock);
    clock.start();
    navigate();
    // processEvents does not sleep when nothing is pending, so the loop adds no waiting of its own
    // to the time. The limit is tested between rounds, so one long handler can run past it.
    while (!paint.painted() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return paint.painted() ? paint.ms() : -1;
}

/// Lets the answers in flight arrive and the window settle.
void settle(int ms = 60)
{
    testsupport::spinEvents(ms);
}

// Wraps data in the server's answer envelope. The bytes are inserted as they are, so data must
// already be valid JSON: passing null in text form gives "data":null.
QByteArray ok(const QByteArray &data)
{
    return R"({"code":2000,"success":true,"message":"ok","data":)" + data + "}";
}

QByteArray learningWords()
{
    QByteArray words = "[";
    const char *pairs[][2] = { { "книга", "书" }, { "читать", "读" }, { "окно", "窗户" }, { "библиотека", "图书馆" },
        { "город", "城市" }, { "вода", "水" }, { "друг", "朋友" }, { "школа", "学校" } };
    // A comma goes before the second and later items only, which keeps the array valid. The
    // totalCount of 8 below is written by hand and must follow this bound.
    for (int i = 0; i < 8; ++i) {
        if (i)
            words += ',';
        // The first arg(i) fills both places of %1. The two strings are then put in together, so
        // text inside the first is not searched for a marker.
        words += QStringLiteral(
            R"({"id":"w%1","wordId":"w%1","word":"%2","translation":"%3","pronunciation":"","exampleSentence":"Я читаю.","exampleTranslation":"我在读。"})")
                     .arg(i)
                     .arg(QString::fromUtf8(pairs[i][0]), QString::fromUtf8(pairs[i][1]))
                     .toUtf8();
    }
    words += "]";
    return ok(R"({"totalCount":8,"words":)" + words + "}");
}

// The contentJson field holds a JSON document as a string, hence the escaped quotes. The answer is
// a list with one row and stays the same whatever word is looked up.
QByteArray dictionaryEntry()
{
    return ok(R"([{"id":1,"queryWord":"книга","translation":"书","partOfSpeech":"名词","pronunciation":"[ˈknʲiɡə]",
        "contentJson":"{\"type\":\"word\",\"translation\":\"书\",\"original_form\":\"книга\",\"grammar\":{\"part_of_speech\":\"名词\",\"gender\":\"阴性\"},\"usage\":{\"examples\":[{\"reroror\":\"Я читаю книгу.\",\"chinese\":\"我在读书。\"}]}}"}])");
}

/// A full entry as the server gives one: every section of the result page filled.
QByteArray fullDictionaryEntry(const QString &word)
{
    // ordered_json writes the keys in the order they are added, where the plain json type would
    // sort them.
    nlohmann::ordered_json content;
    content["type"] = "word";
    content["translation"] = "书；书籍；册";
    content["original_form"] = word.toStdString();
    content["grammar"] = { { "part_of_speech", "名词" }, { "gender", "阴性" } };
    auto examples = nlohmann::ordered_json::array();
    for (int i = 0; i < 8; ++i)
        examples.push_back({ { "reroror", "Я читаю интересную книгу о старой Москве и её жителях." },
            { "chinese", "我在读一本关于老莫斯科和它的居民的有趣的书。" } });
    // The eight examples serve in three sections, so the page gets 24 sentence pairs to lay out.
    content["usage"] = { { "examples", examples }, { "expressions", examples }, { "contexts", examples } };
    content["related_words"] = { { "synonyms", { "том", "издание", "сочинение" } },
        { "antonyms", nlohmann::ordered_json::array() }, { "word_family", { "книжка", "книжный", "книжник" } } };
    content["etymology"] = "来自古斯拉夫语，最初指写有文字的东西，后来专指装订成册的书籍，在现代语言中广泛使用。";
    content["cultural_notes"] = "在俄罗斯文化中，书籍有着特殊的地位，阅读被视为受过教育的人的重要标志。";
    content["ai_explanation"] = { { "detailed_meaning", "指装订成册的著作，也可以指书中的一卷或一部分内容。" },
        { "usage_guide", "常与动词читать、писать、издавать连用，表示读书、写书、出版书籍。" },
        { "learning_tips", "注意这个词的变格：книга、книги、книге、книгу、книгой、книге。" },
        { "common_mistakes", "不要把книга和книжка混淆，后者是指小册子或口语中的书。" } };
    nlohmann::ordered_json row;
    row["id"] = 1;
    row["queryWord"] = word.toStdString();
    row["translation"] = "书";
    row["partOfSpeech"] = "名词";
    row["pronunciation"] = "[ˈknʲiɡə]";
    // Dumped to text first and then stored as a string, so it is encoded twice, the same shape as
    // the hand-written contentJson of dictionaryEntry().
    row["contentJson"] = content.dump();
    return ok(QByteArray::fromStdString(nlohmann::ordered_json::array({ row }).dump()));
}

// Ten records on a single page; total and pages are fixed text and have to agree with the loop's
// bound.
QByteArray articlesPage()
{
    QByteArray items = "[";
    for (int i = 0; i < 10; ++i) {
        if (i)
            items += ',';
        items += QStringLiteral(
            R"({"id":"a%1","title":"Москва %1","content":"Москва — столица России. Это большой город.","category":"culture","difficulty":"beginner","wordCount":7})")
                     .arg(i)
                     .toUtf8();
    }
    items += "]";
    return ok(R"({"records":)" + items + R"(,"total":10,"current":1,"pages":1})");
}

/// The process's app: data folder, preferences, theme, a signed-in user, the HTTP client and
/// every server pointed at the loopback fake, and a shown window on the route table.
class PageWorld {
public:
    PageWorld()
    {
        // The server comes first, since its address goes into the variables and Api::baseUrl
        // before the app's services are created.
        server = std::make_unique<FakeServer>();
        for (const char *name : { "ZORVIK_API_BASE_URL", "ZORVIK_MORPH_BASE_URL", "ZORVIK_TTS_BASE_URL",
                 "ZORVIK_STRESS_BASE_URL", "ZORVIK_FILE_BASE_URL", "ZORVIK_DEV_BASE_URL" })
            qputenv(name, server->baseUrl().toUtf8());
        const Response nothing = Response::json(ok("null"));
        for (const char *method : { "GET", "POST" }) {
            // Paths without an answer of their own get a success with null data, so a page's other
            // requests also end at once.
            server->on(method, QStringLiteral("/*"), nothing);
            server->on(method, QStringLiteral("/api/learning/words"), Response::json(learningWords()));
            server->on(method, QStringLiteral("/api/dictionary/search"), Response::json(dictionaryEntry()));
            server->on(method, QStringLiteral("/api/articles/page"), Response::json(articlesPage()));
        }
        server->on("GET", QStringLiteral("/web/first.html"),
            Response::html(200, "<html><body><h1>Zorvik</h1><p>Первая страница.</p></body></html>"));

        AppStartup::installHooks();
        testsupport::openPrefs();
        // The container owns the service and theme only points to it. The service in turn is lent
        // the address of the system member.
        theme = &fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
        fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
        // The probe reports a connection at once, so no real network check takes part in the
        // times.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
        Api::baseUrl = server->baseUrl();
        UserInfoBean user;
        user.userId = QStringLiteral("u1");
        user.nickname = QStringLiteral("学习者");
        AuthService::to().login(QStringLiteral("bench-token"));
        testsupport::runTask(UserManager::instance().saveLoginUserInfo(user));

        // The container, the routes and the animation switches are set before the window is
        // attached and the first navigation runs.
        fw::bindContainerToNavigator(fw::Container::instance(), nav());
        nav().setRoutes(AppPages::pages());
        nav().setAnimationsEnabled(false);
        ToastBar::setAnimationsEnabled(false);
        window = std::make_unique<fw::AppWindow>();
        window->attachNavigator(&nav());
        window->resize(1280, 720);
        window->show();
        testsupport::waitUntil([this] { return window->isVisible(); });
        testsupport::replaceAllPages(Routes::home);
        testsupport::waitUntil([] { return qobject_cast<HomePage *>(nav().currentPage()) != nullptr; });
        // Home is on top by now; the extra 300 ms let its own requests and paints finish, so they
        // do not fall into the first measurement.
        settle(300);
    }

    // Opened pages are left first, then the window goes, then the services its pages used. The
    // server and the colour scheme are members, so they outlast this body.
    ~PageWorld()
    {
        testsupport::replaceAllPages(Routes::home);
        settle(50);
        window.reset();
        fw::Container::instance().reset();
        UserManager::resetInstance();
    }

    // Null when another page is on top, which the callers use to test whether home is back.
    HomePage *home() const { return qobject_cast<HomePage *>(nav().currentPage()); }

    std::unique_ptr<FakeServer> server;
    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
    std::unique_ptr<fw::AppWindow> window;
};

// Benchmarks are plain functions without access to main's locals, so they reach the shared state
// through this pointer. It is set just before the benchmarks run and cleared after.
PageWorld *world = nullptr;

/// Opens `location` from home, times its first paint, and goes back home between the runs.
void openRoute(benchmark::State &state, const QString &location, const QVariant &arguments = {})
{
    // Keeps the time of the first pass, which can include one-time work that later passes no
    // longer pay. It stays -1 if no pass succeeded.
    double coldMs = -1;
    for (auto _ : state) {
        // Read anew in each pass, because the recovery below replaces the pages and the old
        // pointer would no longer match.
        QWidget *before = nav().currentPage();
        const double ms = timeToFirstPaint(
            [&] { fw::fireAndForget(nav().toNamed(location, arguments), QStringLiteral("bench open")); },
            [before]() -> QWidget * {
                // Until the navigation has switched pages this is still the old one. Returning
                // null then keeps repaints of home from counting as the new page.
                QWidget *now = nav().currentPage();
                return now != before ? now : nullptr;
            });
        if (ms < 0) {
            state.SkipWithError(("no frame of " + location.toStdString()).c_str());
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        // The library takes seconds: 25 ms is passed as 0.025.
        state.SetIterationTime(ms / 1000);
        if (coldMs < 0)
            coldMs = ms;
        // Late answers reach the page before it is left, outside the reported time.
        settle();
        nav().back();
        // A page that replaced itself (a redirect, a guard) is left by starting again at home.
        if (!testsupport::waitUntil([before] { return nav().currentPage() == before; }, 2000)) {
            testsupport::replaceAllPages(Routes::home);
            if (!testsupport::waitUntil([] { return world->home() != nullptr; })) {
                state.SkipWithError(("no way back from " + location.toStdString()).c_str());
                break;
            }
        }
        settle();
    }
    state.counters["first_open_ms"] = coldMs;
}

void BM_HomeTab(benchmark::State &state)
{
    const int tab = int(state.range(0));
    HomeController &home = fw::Container::instance().find<HomeController>();
    double coldMs = -1;
    for (auto _ : state) {
        // Each pass starts at tab 0, so the timed call is a real change of tab.
        home.changeTabIndex(0);
        settle(30);
        // If home is not on top this is null, the target stays null, and the pass ends with the
        // error after the time limit.
        HomePage *page = world->home();
        const double ms = timeToFirstPaint([&] { home.changeTabIndex(tab); },
            [page, tab]() -> QWidget * { return page ? page->tabPage(tab) : nullptr; });
        if (ms < 0) {
            state.SkipWithError("no frame of the tab");
            break;
        }
        state.SetIterationTime(ms / 1000);
        if (coldMs < 0)
            coldMs = ms;
        settle();
    }
    // Leaves the first tab selected for the benchmarks that follow.
    home.changeTabIndex(0);
    settle();
    state.counters["first_open_ms"] = coldMs;
}
// Registers four runs, for tabs 1 to 4. The fixed 20 passes matter because the settling is not in
// the reported time, so the library would not see it when choosing a count.
BENCHMARK(BM_HomeTab)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The work of a tab switch's first frame, on this thread alone: the switch and the paint of all it
// made dirty, delivered at once instead of on the window's next update turn.
void BM_HomeTabFrame(benchmark::State &state)
{
    const int tab = int(state.range(0));
    HomeController &home = fw::Container::instance().find<HomeController>();
    double switchNs = 0, cpuNs = 0;
    for (auto _ : state) {
        home.changeTabIndex(0);
        settle(30);
        QElapsedTimer clock;
        const qint64 cpuBefore = threadCpuNs();
        clock.start();
        home.changeTabIndex(tab);
        switchNs += clock.nsecsElapsed();
        QCoreApplication::sendPostedEvents(world->window.get(), QEvent::UpdateRequest);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        cpuNs += threadCpuNs() - cpuBefore;
        settle();
    }
    home.changeTabIndex(0);
    settle();
    state.counters["switch_ms"] = switchNs / 1e6 / double(state.iterations());
    // Against the wall time: what the frame waited for other threads.
    state.counters["own_cpu_ms"] = cpuNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_HomeTabFrame)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// A sidebar switch alone, between the first item and the one given: the items it repaints.
void BM_HomeSidebarSwitch(benchmark::State &state)
{
    HomeSidebar *bar = world->home()->sidebar();
    const int other = int(state.range(0));
    int next = other;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bar->setCurrentIndex(next);
        QCoreApplication::sendPostedEvents(world->window.get(), QEvent::UpdateRequest);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        next = next == other ? 0 : other;
    }
    bar->setCurrentIndex(world->home()->tabStack()->currentIndex());
    settle();
}
BENCHMARK(BM_HomeSidebarSwitch)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);

void BM_DictionaryEntry(benchmark::State &state)
{
    openRoute(state, Routes::dictionary, QVariantMap{ { QStringLiteral("searchWord"), QStringLiteral("книга") } });
}
BENCHMARK(BM_DictionaryEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

/// The first paint of a card of the entry view after `shownBefore` left it: the frame in which
/// the learner sees the new entry, not one that paints its column empty.
class FirstCardPaint : public QObject {
public:
    // shownBefore has to be read before the step to another entry, as it tells old content from
    // new. It may be null, and then the first entry shown counts.
    FirstCardPaint(std::function<DictionaryResultWidget *()> result, DictionaryController::Entry shownBefore,
        const QElapsedTimer &clock)
        : m_result(std::move(result)), m_before(std::move(shownBefore)), m_clock(clock)
    {
        qApp->installEventFilter(this);
    }
    ~FirstCardPaint() override { qApp->removeEventFilter(this); }

    bool painted() const { return m_atNs >= 0; }
    double ms() const { return m_atNs / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_atNs >= 0 || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        DictionaryResultWidget *result = m_result();
        // While the view has no entry, or still the previous one, a paint shows old content and is
        // passed over.
        if (!result || !result->inputs().entry || result->inputs().entry == m_before)
            return false;
        // Climbs from the painted widget towards the result view, so a label inside the card
        // counts as the card. A widget elsewhere in the window runs out of parents and does not
        // count, nor does the result view itself.
        for (auto *w = static_cast<QWidget *>(watched); w && w != result; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("mainDefinitionCard")) {
                m_atNs = m_clock.nsecsElapsed();
                break;
            }
        }
        return false;
    }

private:
    std::function<DictionaryResultWidget *()> m_result;
    DictionaryController::Entry m_before;
    const QElapsedTimer &m_clock;
    qint64 m_atNs = -1;
};

/// Min, median and max of the iterations, beside the mean the benchmark reports.
void spreadCounters(benchmark::State &state, std::vector<double> ms)
{
    // front() and back() need at least one value; after a failed first pass the counters are
    // simply absent.
    if (ms.empty())
        return;
    // ms is a copy, so sorting leaves the caller's order alone.
    std::sort(ms.begin(), ms.end());
    state.counters["min_ms"] = ms.front();
    // With an even number of passes this is the upper of the two middle values: for 20 it is index
    // 10, the eleventh smallest.
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

// A cached pick: two full entries looked up once (the dictionary searches with POST), then
// stepped between with the page's back and forward (the stack keeps the entries, nothing is asked
// of the server); from the step to the first frame that paints the new entry's cards.
void BM_DictionaryCachedPick(benchmark::State &state)
{
    // Both lookups below receive this body, with the same headword, so the steps in either
    // direction paint an equal amount of content.
    world->server->on(
        "POST", QStringLiteral("/api/dictionary/search"), Response::json(fullDictionaryEntry(QStringLiteral("книга"))));
    fw::fireAndForget(nav().toNamed(Routes::dictionary), QStringLiteral("bench open"));
    testsupport::waitUntil([] { return qobject_cast<DictionaryPage *>(nav().currentPage()) != nullptr; });
    auto *controller = fw::Container::instance().tryFind<DictionaryController>();
    if (!controller) {
        state.SkipWithError("no dictionary controller");
        return;
    }
    // Searches the page again at each call instead of keeping a pointer, so a result view that has
    // been rebuilt is still found.
    auto result = []() -> DictionaryResultWidget * {
        QWidget *page = nav().currentPage();
        return page ? page->findChild<DictionaryResultWidget *>() : nullptr;
    };
    // The second word is on screen after this loop and the first lies behind it, which is why the
    // first timed step goes back.
    for (const char *word : { "книга", "окно" }) {
        fw::fireAndForget(controller->queryContent(QString::fromUtf8(word)), QStringLiteral("bench lookup"));
        testsupport::waitUntil([controller] { return !controller->isSearching() && controller->dictionaryData(); });
        settle(100);
    }
    // Without the full entry on screen the figures would describe a smaller page, so the run ends
    // here with an error.
    if (!result() || !result()->cardNames().contains(QStringLiteral("examplesCard"))) {
        state.SkipWithError("the full entry is not shown");
        return;
    }
    bool back = true;
    double coldMs = -1;
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        // The current entry is captured before the step, and the filter is installed before the
        // clock starts.
        FirstCardPaint paint(result, result() ? result()->inputs().entry : nullptr, clock);
        clock.start();
        // Back and forward alternate, so two entries are enough for any number of passes: the
        // first shows the earlier word, the second returns to the later one.
        back ? controller->goBackToPreviousQuery() : controller->goForwardToNextQuery();
        while (!paint.painted() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!paint.painted()) {
            state.SkipWithError("no frame of the picked entry");
            break;
        }
        state.SetIterationTime(paint.ms() / 1000);
        all.push_back(paint.ms());
        if (coldMs < 0)
            coldMs = paint.ms();
        back = !back;
        settle();
    }
    state.counters["first_pick_ms"] = coldMs;
    spreadCounters(state, all);
    // Only the POST answer was changed, so only that is restored; the route benchmarks, which run
    // later, open the dictionary again and expect the short entry.
    world->server->on("POST", QStringLiteral("/api/dictionary/search"), Response::json(dictionaryEntry()));
    testsupport::replaceAllPages(Routes::home);
    testsupport::waitUntil([] { return world->home() != nullptr; });
    settle();
}
BENCHMARK(BM_DictionaryCachedPick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_WordbookWords(benchmark::State &state)
{
    openRoute(state, Routes::wordbookWords, QVariantMap{ { QStringLiteral("wordbookId"), QStringLiteral("b1") } });
}
BENCHMARK(BM_WordbookWords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_FlashcardRun(benchmark::State &state)
{
    openRoute(state, Routes::flashcardLearning,
        QVariantMap{ { QStringLiteral("bookId"), QStringLiteral("b1") }, { QStringLiteral("isSentenceMode"), false },
            { QStringLiteral("isReviewMode"), false } });
}
BENCHMARK(BM_FlashcardRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_GrammarTopic(benchmark::State &state)
{
    // This route carries its topic in the path, so it is opened without arguments.
    openRoute(state, QStringLiteral("/grammarDetail/noun_cases"));
}
BENCHMARK(BM_GrammarTopic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

Article benchArticle()
{
    Article article;
    article.id = QStringLiteral("a1");
    article.title = QStringLiteral("Москва");
    QStringList paragraphs;
    // Twelve equal paragraphs, joined by blank lines, make up the text; the word count is then
    // computed from it, so the two match.
    for (int i = 0; i < 12; ++i)
        paragraphs << QStringLiteral("Москва — столица России. Это большой и красивый город, в нём много парков.");
    article.content = paragraphs.join(QStringLiteral("\n\n"));
    article.wordCount = Article::wordCountOf(article.content);
    return article;
}

void BM_Article(benchmark::State &state)
{
    openRoute(state, Routes::readingDetail, QVariant::fromValue(benchArticle()));
}
BENCHMARK(BM_Article)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Every route of the route table, opened from home the way a tap opens it: the navigation call to
// the first painted frame of the new page. Routes with a path parameter get a fixture id; routes
// that read arguments get what their callers pass. A route that cannot be opened here is named,
// with why, instead of being left out.
struct RouteOpen {
    // The route's name with its path parameters filled in, ready for navigation.
    QString location;
    QVariant arguments;
    QString cannot; ///< why the route is not timed here, or empty
};

RouteOpen openingOf(const QString &name)
{
    namespace R = Routes;
    RouteOpen open;
    open.location = name;
    // replace() changes nothing in a name without the placeholder, so the same steps can run for
    // all routes.
    open.location.replace(QStringLiteral(":vocabularyBookId"), QStringLiteral("b1"));
    // These two routes take a topic name as their id; the others get the number 1.
    if (name == R::grammarDetail || name == R::grammarTest)
        open.location.replace(QStringLiteral(":id"), QStringLiteral("noun_cases"));
    else
        open.location.replace(QStringLiteral(":id"), QStringLiteral("1"));
    const QVariantMap book{ { QStringLiteral("bookId"), QStringLiteral("b1") },
        { QStringLiteral("isSentenceMode"), false }, { QStringLiteral("isReviewMode"), false } };
    // At most one branch applies. A name that matches none keeps empty arguments and is opened by
    // its location alone.
    if (name == R::splash)
        open.cannot = QStringLiteral("the splash replaces the whole stack as it ends");
    else if (name == R::home)
        open.cannot = QStringLiteral("the home is where every open starts (its tabs are timed apart)");
    else if (name == R::epubReaderView)
        open.cannot = QStringLiteral("needs an imported book (timed by the reader's own benchmark)");
    else if (name == R::dictionary)
        open.arguments = QVariantMap{ { QStringLiteral("searchWord"), QStringLiteral("книга") } };
    else if (name == R::wordbookWords)
        open.arguments = QVariantMap{ { QStringLiteral("wordbookId"), QStringLiteral("b1") } };
    else if (name == R::flashcardLearning || name == R::traditionalLearning || name == R::progressiveLearning)
        open.arguments = book;
    else if (name == R::readingDetail)
        open.arguments = QVariant::fromValue(benchArticle());
    return open;
}

ZORVIK_BENCH_REGISTERED(BM_Route);

// Main registers this once per route under a name of its own, so a filter can pick a single route.
void BM_Route(benchmark::State &state, const QString &name)
{
    const RouteOpen open = openingOf(name);
    if (!open.cannot.isEmpty()) {
        state.SkipWithError(("not timed: " + open.cannot.toStdString()).c_str());
        // With the error already set the loop makes no passes; the route appears in the report
        // with its reason.
        for (auto _ : state) { }
        return;
    }
    openRoute(state, open.location, open.arguments);
}

// The first web page of the process, then a second one: the first frame (the page under its
// loading cover, before the engine starts), the first load progress and the load's end of each,
// from the navigation call.
// One run: only the first is first.
struct WebOpen {
    // The times stay -1 when their moment was not seen, which sets a missing event apart from a
    // fast one.
    double firstFrameMs = -1;
    double firstProgressMs = -1;
    double loadedMs = -1;
    bool engine = false;
};

WebOpen openWebPage(const QString &url)
{
    WebOpen out;
    QWidget *before = nav().currentPage();
    QElapsedTimer sinceCall;
    // Started just before the navigation, so progress and load end are measured from the call. The
    // first frame has its own clock in timeToFirstPaint.
    sinceCall.start();
    out.firstFrameMs = timeToFirstPaint(
        [&] {
            // url is captured by value, so the builder does not depend on how long this function's
            // argument lives.
            fw::fireAndForget(nav().to([url](const fw::RouteContext &) -> QWidget * {
                return new WebViewPage(url, QStringLiteral("网页"));
            }),
                QStringLiteral("bench web"));
        },
        [before]() -> QWidget * {
            QWidget *now = nav().currentPage();
            return now != before ? now : nullptr;
        });
    // Becomes null if the page is destroyed while the waits below turn the event loop; their
    // conditions test for that.
    QPointer<WebViewPage> page = qobject_cast<WebViewPage *>(nav().currentPage());
    // The view follows the loading frame.
    testsupport::waitUntil([page] { return !page || page->webViewController() || !page->isLoading(); }, 30000);
    // The wait also ends when the page is gone or has stopped loading without a view, so null is
    // possible here and then engine stays false.
    fw::WebView *view = page ? page->webViewController() : nullptr;
    out.engine = view != nullptr;
    if (view) {
        // The lambda writes to locals by reference, so the connection must be gone before this
        // function returns.
        QObject::connect(view, &fw::WebView::loadProgress, view, [&out, &sinceCall](int percent) {
            // Zero percent is not progress yet, and only the first positive value is kept.
            if (percent > 0 && out.firstProgressMs < 0)
                out.firstProgressMs = double(sinceCall.nsecsElapsed()) / 1e6;
        });
        testsupport::waitUntil([page] { return !page || !page->isLoading(); }, 30000);
        // After a timeout or a lost page loadedMs keeps its -1.
        if (page && !page->isLoading())
            out.loadedMs = double(sinceCall.nsecsElapsed()) / 1e6;
        QObject::disconnect(view, nullptr, nullptr, nullptr);
    }
    settle(100);
    nav().back();
    testsupport::waitUntil([before] { return nav().currentPage() == before; });
    // A longer pause than after ordinary pages, so that leaving the web page does not run into the
    // next opening.
    settle(300);
    return out;
}

void BM_FirstWebPage(benchmark::State &state)
{
    const QString url = world->server->url(QStringLiteral("/web/first.html")).toString();
    for (auto _ : state) {
        const WebOpen first = openWebPage(url);
        // The same address again in the same process: what the second opening saves against the
        // first is the cost of being first.
        const WebOpen second = openWebPage(url);
        // A missing frame is -1, which is no usable duration, so 0 is reported as the time while
        // the counter below still shows -1.
        state.SetIterationTime(std::max(0.0, first.firstFrameMs) / 1000);
        state.counters["first_frame_ms"] = first.firstFrameMs;
        state.counters["first_progress_ms"] = first.firstProgressMs;
        state.counters["first_loaded_ms"] = first.loadedMs;
        state.counters["second_frame_ms"] = second.firstFrameMs;
        state.counters["second_loaded_ms"] = second.loadedMs;
        state.counters["engine"] = first.engine ? 1 : 0;
    }
}
BENCHMARK(BM_FirstWebPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

ZORVIK_BENCH_MAIN("page_open")(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    // The environment is complete before PageWorld is built, since its constructor already signs
    // the user in.
    qputenv("ZORVIK_TOKEN_STORE", "file");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Called before QApplication is created, like the platform choice above.
    fw::prepareWebEngineEnvironment();
    // Standard locations now point to Qt's test folders instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    {
        PageWorld pages;
        world = &pages;
        // Runs over the same table the navigator uses, so a route added there is measured without
        // a change here. Five passes per route keep the whole run short.
        for (const fw::RoutePage &route : AppPages::pages())
            benchmark::RegisterBenchmark(("BM_Route" + route.name.toStdString()).c_str(), BM_Route, route.name)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(5);
        bench::runBenchmarks(argc, argv);
        world = nullptr;
    }
    // The pages and services are gone by now, while the application object still exists.
    AppStartup::releaseNetwork();
    return 0;
}
