/*
 * Drives a navigator over a stacked widget and checks its stack, the shown page, the results of
 * its tasks and the scopes it reports as disposed. RouteRecorder makes routes whose pages are
 * labels named after their location, and Guard records each redirect request. A navigation
 * resolves the location, asks the guards, runs the bindings and then the page function, and pushes
 * or replaces an entry. Its task completes when that entry goes, with the value given to back or
 * an invalid QVariant. A popped page is deleted later and its scope reported after that, so tests
 * wait for the signal.
 */
#include "framework/navigator.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <memory>
#include <stdexcept>

using fw::Navigator;
using fw::RouteContext;
using fw::RoutePage;
using testsupport::waitUntil;

namespace {

// Records every binding and page build of the routes it makes.
struct RouteRecorder {
    QStringList events;

    RoutePage page(const QString &name, QList<std::shared_ptr<fw::Middleware>> guards = {})
    {
        RoutePage route;
        route.name = name;
        // The page function keeps a pointer to the recorder, which therefore has to outlive the
        // navigator; the fixture declares it before nav.
        route.page = [this](const RouteContext &context) {
            events << QStringLiteral("page %1").arg(context.location);
            auto *label = new QLabel(context.location);
            // The location doubles as object name, which shownLocation reads back from the host's
            // current widget.
            label->setObjectName(context.location);
            return label;
        };
        route.middlewares = std::move(guards);
        return route;
    }
};

class Guard : public fw::Middleware {
public:
    Guard(QString tag, int priority, QStringList *calls, std::function<std::optional<QString>(const QString &)> rule)
        : m_tag(std::move(tag)), m_priority(priority), m_calls(calls), m_rule(std::move(rule))
    {
    }
    int priority() const override { return m_priority; }
    std::optional<QString> redirect(const QString &location) override
    {
        *m_calls << QStringLiteral("%1:%2").arg(m_tag, location);
        // The rule sees the full location with its query. No value lets the navigation go on,
        // another location redirects it.
        return m_rule(location);
    }

private:
    QString m_tag;
    int m_priority;
    QStringList *m_calls;
    std::function<std::optional<QString>(const QString &)> m_rule;
};

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without animations the host shows the new page as soon as the call returns, so tests can
        // check it directly.
        nav.setAnimationsEnabled(false);
        nav.setHost(&host);
        // /grammar/:id comes before /grammar/list, so the fixed path has to win by rule and not by
        // its place in the list.
        nav.setRoutes({recorder.page("/home"), recorder.page("/detail/:id"), recorder.page("/grammar/:id"),
                       recorder.page("/grammar/list"), recorder.page("/a"), recorder.page("/b")});
        QObject::connect(&nav, &Navigator::scopeDisposed, &nav, [this](const QString &key) { disposed << key; });
        nav.offAllNamed("/home");
    }

    QString shownLocation() const { return host.currentWidget() ? host.currentWidget()->objectName() : QString(); }

    QStackedWidget host;
    RouteRecorder recorder;
    Navigator nav;
    QStringList disposed;
};

TEST_F(NavigatorTest, ToNamedCompletesWithTheValueGivenToBack)
{
    auto task = nav.toNamed("/detail/7", QVariantMap{{"word", "привет"}});
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/home", "/detail/7"}));
    EXPECT_EQ(nav.currentName(), "/detail/:id");
    EXPECT_EQ(nav.arguments().toMap().value("word").toString(), "привет");
    EXPECT_EQ(shownLocation(), "/detail/7");

    EXPECT_TRUE(nav.back(42));
    EXPECT_EQ(nav.currentRoute(), "/home");
    EXPECT_EQ(shownLocation(), "/home");
    EXPECT_EQ(runTask(std::move(task), 2000), QVariant(42));
}

TEST_F(NavigatorTest, UnnamedPageRunsItsBindingsAndCompletesWithItsPopResult)
{
    QStringList events;
    QList<fw::RouteBinding> bindings{[&](const RouteContext &c) { events << "binding " + c.arguments.toString(); }};
    auto task = nav.to(
        [&](const RouteContext &c) {
            events << "page " + c.name;
            return new QLabel("sheet");
        },
        bindings, QStringLiteral("arg"), "/sheet");
    EXPECT_EQ(events, (QStringList{"binding arg", "page /sheet"}));
    EXPECT_EQ(nav.stackNames(), (QStringList{"/home", "/sheet"}));

    nav.back(QStringLiteral("done"));
    EXPECT_EQ(runTask(std::move(task), 2000), QVariant(QStringLiteral("done")));
}

TEST_F(NavigatorTest, OffAllNamedLeavesOneEntryAndCompletesTheOthersEmpty)
{
    auto first = nav.toNamed("/a");
    auto second = nav.toNamed("/b");
    // Three entries go, from the top of the stack down: /b, /a, /home. The new entry is then the
    // only one, so back refuses to pop it.
    auto last = nav.offAllNamed("/detail/1");
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/detail/1"}));
    EXPECT_FALSE(runTask(std::move(first), 2000).isValid());
    EXPECT_FALSE(runTask(std::move(second), 2000).isValid());
    EXPECT_FALSE(nav.back(1));
    ASSERT_TRUE(waitUntil([&] { return disposed.size() == 3; }, 2000));
    EXPECT_TRUE(disposed[0].endsWith(":/b") && disposed[1].endsWith(":/a") && disposed[2].endsWith(":/home"))
        << disposed.join(", ").toStdString();
}

TEST_F(NavigatorTest, OffNamedReplacesOnlyTheTopEntry)
{
    auto replaced = nav.toNamed("/a");
    auto replacement = nav.offNamed("/b");
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/home", "/b"}));
    EXPECT_EQ(shownLocation(), "/b");
    // The replaced entry completes with no value, while the replacement's task waits for the back
    // below.
    EXPECT_FALSE(runTask(std::move(replaced), 2000).isValid());

    nav.back(QStringLiteral("from b"));
    EXPECT_EQ(runTask(std::move(replacement), 2000), QVariant(QStringLiteral("from b")));
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/home"}));
}

TEST_F(NavigatorTest, OffNamedUntilKeepsTheFirstMatchingEntry)
{
    nav.toNamed("/a");
    nav.toNamed("/b");
    // The predicate holds for /home only, so /b and /a go and /home stays under the new entry.
    nav.offNamedUntil("/detail/3", [](const QString &location) { return location == "/home"; });
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/home", "/detail/3"}));
}

TEST_F(NavigatorTest, ResolvesNamesAndMergesPathOverQueryParameters)
{
    struct Case {
        QString location;
        QString name;
        fw::RouteParameters parameters;
    };
    // Matching ignores the query, the fragment and a trailing slash, and a fixed path wins over a
    // parameter. Values are decoded, so a+b%26c gives "a b&c", and the path wins over the query:
    // id is 7 in /detail/7?id=9. A location without a route becomes /404 but keeps its query
    // parameters.
    const QList<Case> cases{
        {"/detail/7?tab=2&q=a+b%26c", "/detail/:id", {{"id", "7"}, {"tab", "2"}, {"q", "a b&c"}}},
        {"/detail/7?id=9", "/detail/:id", {{"id", "7"}}},
        {"/detail/a%20b/", "/detail/:id", {{"id", "a b"}}},
        {"/detail/7#top", "/detail/:id", {{"id", "7"}}},
        {"/grammar/list?#", "/grammar/list", {}},
        {"/grammar/list", "/grammar/list", {}},
        {"/grammar/12", "/grammar/:id", {{"id", "12"}}},
        {"/login?then=%2Ftranslate%3Fq%3Dx", "/404", {{"then", "/translate?q=x"}}},
        {"/detail", "/404", {}},
        {"zorvik://dictionary?q=word", "/404", {{"q", "word"}}},
    };
    for (const Case &c : cases) {
        nav.toNamed(c.location);
        EXPECT_EQ(nav.currentName(), c.name) << c.location.toStdString();
        // The current route keeps the location as it was given, neither decoded nor trimmed.
        EXPECT_EQ(nav.currentRoute(), c.location) << c.location.toStdString();
        EXPECT_EQ(nav.parameters(), c.parameters) << c.location.toStdString();
    }
}

TEST_F(NavigatorTest, UnknownLocationShowsTheUnknownRoutePage)
{
    QString seen;
    // This route gets no name of its own; its context still carries /404.
    RoutePage unknown;
    unknown.page = [&](const RouteContext &c) {
        seen = c.name + " " + c.location;
        return new QLabel("not found");
    };
    nav.setUnknownRoute(unknown);
    nav.toNamed("zorvik://dictionary?q=x");
    EXPECT_EQ(seen, "/404 zorvik://dictionary?q=x");
    EXPECT_EQ(nav.stackNames(), (QStringList{"/home", "/404"}));
}

TEST(NavigatorDefaultsTest, DefaultUnknownPageReads404)
{
    QStackedWidget host;
    Navigator nav;
    nav.setAnimationsEnabled(false);
    nav.setHost(&host);
    // No routes are set, so this reaches the built-in page.
    nav.offAllNamed("/404");
    auto *label = qobject_cast<QLabel *>(host.currentWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "/404");
    EXPECT_EQ(nav.currentName(), "/404");
}

TEST_F(NavigatorTest, GuardsRunInAscendingPriorityAndRedirectRestartsResolution)
{
    QStringList calls;
    auto pass = [](const QString &) { return std::optional<QString>(); };
    auto same = [](const QString &location) { return std::optional<QString>(location); };
    auto toLogin = [](const QString &location) { return std::optional<QString>("/login?then=" + location); };
    auto late = std::make_shared<Guard>("late", 5, &calls, pass);
    auto first = std::make_shared<Guard>("first", -1, &calls, same);
    auto auth = std::make_shared<Guard>("auth", 0, &calls, toLogin);
    auto onLogin = std::make_shared<Guard>("login", 0, &calls, pass);
    nav.setRoutes({recorder.page("/home"), recorder.page("/secure", {late, auth, first}),
                   recorder.page("/login", {onLogin})});

    // "first" runs at priority -1 and returns the location unchanged, which counts as no redirect.
    // "auth" at 0 then redirects, so "late" at 5 isn't asked and the guard of /login runs instead.
    // The order in the route's list, late, auth, first, doesn't matter.
    nav.toNamed("/secure");
    EXPECT_EQ(calls, (QStringList{"first:/secure", "auth:/secure", "login:/login?then=/secure"}));
    EXPECT_EQ(nav.currentName(), "/login");
    EXPECT_EQ(nav.parameters().value("then"), "/secure");
    EXPECT_FALSE(recorder.events.contains("page /secure"));
}

TEST_F(NavigatorTest, RedirectLoopEndsAtTheUnknownRoute)
{
    QStringList calls;
    auto toB = std::make_shared<Guard>("a", 0, &calls, [](const QString &) { return std::optional<QString>("/b"); });
    auto toA = std::make_shared<Guard>("b", 0, &calls, [](const QString &) { return std::optional<QString>("/a"); });
    nav.setRoutes({recorder.page("/home"), recorder.page("/a", {toB}), recorder.page("/b", {toA})});

    // The guards send the navigation to and fro, /a, /b, /a and so on, each call adding one line;
    // at the eleventh, for /a again, it ends at /404.
    nav.toNamed("/a");
    EXPECT_EQ(nav.currentName(), "/404");
    EXPECT_EQ(calls.size(), 11); // ten redirects followed, the eleventh refused
    EXPECT_EQ(nav.stackNames(), (QStringList{"/home", "/404"}));
}

TEST_F(NavigatorTest, BindingsRunBeforeThePageInsideTheNewEntrysScope)
{
    QStringList seen;
    const QString homeKey = nav.currentScopeKey();
    RoutePage detail = recorder.page("/detail/:id");
    detail.bindings = {
        [&](const RouteContext &) { seen << "binding " + nav.buildingScopeKey() + " " + nav.currentScopeKey(); }};
    // Copied before detail.page is overwritten, as the new function would otherwise end up calling
    // itself.
    const auto buildPage = detail.page;
    detail.page = [&, buildPage](const RouteContext &c) {
        seen << "page " + nav.currentScopeKey();
        return buildPage(c);
    };
    nav.setRoutes({detail});

    nav.toNamed("/detail/1");
    const QString key = nav.currentScopeKey();
    EXPECT_TRUE(key.startsWith("route#") && key.endsWith(":/detail/:id")) << key.toStdString();
    EXPECT_NE(key, homeKey);
    // Both keys name the new entry while its bindings run, before its page exists, and the
    // building key is empty again once the navigation is done.
    EXPECT_EQ(seen, (QStringList{"binding " + key + " " + key, "page " + key}));
    EXPECT_TRUE(nav.buildingScopeKey().isEmpty());

    nav.toNamed("/detail/1");
    EXPECT_NE(nav.currentScopeKey(), key); // every entry has its own scope, same route or not
}

TEST_F(NavigatorTest, ScopeIsDisposedAfterThePageIsDeleted)
{
    nav.toNamed("/a");
    const QString key = nav.currentScopeKey();
    // Turns null when the page is deleted, which lets the slot below see whether that came before
    // the signal.
    QPointer<QWidget> page = nav.currentPage();
    bool pageGoneAtSignal = false;
    QObject::connect(&nav, &Navigator::scopeDisposed, &nav, [&](const QString &k) {
        if (k == key)
            pageGoneAtSignal = page.isNull();
    });

    nav.back();
    EXPECT_FALSE(page.isNull()); // deleted later: the back may come from a button on that page
    ASSERT_TRUE(waitUntil([&] { return disposed.contains(key); }, 2000));
    EXPECT_TRUE(pageGoneAtSignal);
    EXPECT_EQ(disposed, QStringList{key});
}

TEST_F(NavigatorTest, BackNeverPopsTheLastEntry)
{
    int changes = 0;
    QObject::connect(&nav, &Navigator::routeChanged, &nav, [&] { ++changes; });
    EXPECT_FALSE(nav.canBack());
    EXPECT_FALSE(nav.back(1));
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/home"}));
    EXPECT_EQ(changes, 0);
    testsupport::spinEvents(10);
    EXPECT_TRUE(disposed.isEmpty());
}

TEST_F(NavigatorTest, RoutingCallbackSeesEveryChange)
{
    QStringList seen;
    nav.setRoutingCallback([&](const fw::Routing &r) {
        // Each line holds the action number, the new and the old location and the back flag; going
        // back to /home thus reads "1 /home<-/b back=1".
        seen << QStringLiteral("%1 %2<-%3 back=%4").arg(int(r.action)).arg(r.current, r.previous).arg(r.isBack);
    });
    nav.toNamed("/a");
    nav.offNamed("/b");
    nav.back();
    nav.offAllNamed("/a");
    EXPECT_EQ(seen, (QStringList{"0 /a<-/home back=0", "2 /b<-/a back=0", "1 /home<-/b back=1",
                                 "3 /a<-/home back=0"}));
    // The previous route is the one just replaced, though it is no longer on the stack.
    EXPECT_EQ(nav.previousRoute(), "/home");
}

TEST_F(NavigatorTest, NavigationRequestedWhileBuildingRunsAfterIt)
{
    RoutePage gate = recorder.page("/gate");
    // Asks for /b while /gate is still being built. The request waits: the page of /gate is made
    // and its entry pushed, and only then does offNamed replace it, which is why /home stays.
    gate.bindings = {[this](const RouteContext &) { nav.offNamed("/b"); }};
    nav.setRoutes({gate, recorder.page("/b")});

    nav.toNamed("/gate");
    EXPECT_EQ(recorder.events, (QStringList{"page /home", "page /gate", "page /b"}));
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/home", "/b"}));
}

TEST_F(NavigatorTest, PageThatFailsToBuildLeavesTheStackAsItWas)
{
    RoutePage broken;
    broken.name = "/broken";
    broken.bindings = {[](const RouteContext &) {}};
    // Throws after the binding has run, so there is a scope to dispose of but no entry; the task
    // completes without a value and the stack is unchanged.
    broken.page = [](const RouteContext &) -> QWidget * { throw std::runtime_error("no data"); };
    nav.setRoutes({broken});

    auto task = nav.toNamed("/broken");
    EXPECT_EQ(nav.stackLocations(), (QStringList{"/home"}));
    EXPECT_FALSE(runTask(std::move(task), 2000).isValid());
    ASSERT_EQ(disposed.size(), 1); // its binding may have registered services
    EXPECT_TRUE(disposed[0].endsWith(":/broken"));
}

TEST_F(NavigatorTest, TransitionsLeaveOnlyThePagesInTheHost)
{
    host.resize(400, 300);
    host.show();
    nav.setAnimationsEnabled(true);
    RoutePage slide = recorder.page("/slide");
    slide.transition = fw::Transition::Slide;
    nav.setRoutes({recorder.page("/a"), slide});

    nav.toNamed("/a");
    nav.toNamed("/slide");
    EXPECT_EQ(shownLocation(), "/slide");
    nav.back();
    nav.back();
    EXPECT_EQ(shownLocation(), "/home");
    // Counts the labels directly under the host. With animations on, the two pages that back
    // removed may linger, so the wait ends only when the /home label is left alone.
    auto labels = [&] { return host.findChildren<QLabel *>(Qt::FindDirectChildrenOnly).size(); };
    EXPECT_TRUE(waitUntil([&] { return labels() == 1; }, 2000)) << labels();
}

} // namespace
