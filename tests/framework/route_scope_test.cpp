/*
 * Checks which container registrations go when a route leaves the navigator and which stay. The
 * fixture links a container to a navigator and opens /home; each test then navigates, lets the
 * event loop run and asks the container what is still registered. PageService writes its name to a
 * shared Closed log from onClose, so a test can tell which instance was closed and how often,
 * beyond the registration being gone. A navigation task finishes when its page leaves, so the
 * tests hold it while the page is open.
 */
#include "framework/container.h"
#include "framework/lifecycle.h"
#include "framework/navigator.h"
#include "framework/route_scopes.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

namespace {

struct Closed {
    QStringList names;
};

class PageService : public fw::Controller {
    Q_OBJECT
public:
    PageService(QString name, Closed *log) : m_name(std::move(name)), m_log(log) {}
    void onClose() override
    {
        fw::Controller::onClose();
        m_log->names << m_name;
    }

private:
    QString m_name;
    Closed *m_log;
};

// Keeps no log: it is registered lazily, and the tests look only at whether its registration
// exists.
class OtherService : public fw::Controller {
    Q_OBJECT
};

class RouteScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.setHost(&host);
        nav.setAnimationsEnabled(false);
        // Linked before the first navigation, so every route binding in these tests runs with the
        // container already attached.
        fw::bindContainerToNavigator(container, nav);
        fw::RoutePage home{QStringLiteral("/home"), [](const fw::RouteContext &) { return new QLabel("home"); }, {}, {}};
        fw::RoutePage detail{
            QStringLiteral("/detail/:id"), [](const fw::RouteContext &) { return new QLabel("detail"); },
            {[this](const fw::RouteContext &ctx) {
                container.put(std::make_unique<PageService>(ctx.parameters.value("id"), &closed));
                container.lazyPut<OtherService>([] { return std::make_unique<OtherService>(); });
            }},
            {}};
        nav.setRoutes({home, detail});
        // Completes only when /home itself leaves the stack, so it is kept, not awaited.
        homeEntry.emplace(nav.offAllNamed(QStringLiteral("/home")));
    }
    // closed is declared after container and so is destroyed first; resetting here lets services
    // go while the log they point to still exists.
    void TearDown() override { container.reset(); }

    std::optional<QCoro::Task<QVariant>> homeEntry;
    QStackedWidget host;
    fw::Navigator nav;
    fw::Container container;
    Closed closed;
};

TEST_F(RouteScopeTest, RegistrationsOfARouteBindingGoWhenTheRouteIsPopped)
{
    auto pushed = nav.toNamed(QStringLiteral("/detail/7"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return container.isRegistered<PageService>(); }));
    EXPECT_TRUE(container.isRegistered<OtherService>());

    // Registered after the binding ran: belongs to the process, not to the route.
    container.put(std::make_unique<PageService>(QStringLiteral("process"), &closed), QStringLiteral("tagged"));

    nav.back(QVariant(1));
    EXPECT_EQ(runTask(std::move(pushed)).toInt(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !container.isRegistered<PageService>(); }));
    EXPECT_FALSE(container.isRegistered<OtherService>());
    // The :id of /detail/7 became the service's name. A lone 7 also shows that the tagged
    // instance, named process, was not closed.
    EXPECT_EQ(closed.names, QStringList{QStringLiteral("7")});
    EXPECT_TRUE(container.isRegistered<PageService>(QStringLiteral("tagged")));
}

TEST_F(RouteScopeTest, OffAllNamedReleasesEveryRemovedRoute)
{
    auto first = nav.toNamed(QStringLiteral("/detail/1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return container.isRegistered<PageService>(); }));
    auto newHome = nav.offAllNamed(QStringLiteral("/home"));
    // No back() value was given for this route, so its task ends with an invalid QVariant.
    EXPECT_FALSE(runTask(std::move(first)).isValid());
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.names == QStringList{QStringLiteral("1")}; }));
    EXPECT_FALSE(container.isRegistered<OtherService>());
}

// A route whose binding registers its controller only when none is registered, as the feature
// bindings do, and whose page finds it.
fw::RoutePage sharingRoute(const QString &name, fw::Container &container, Closed &closed)
{
    // The binding outlives this call, so it copies name; container and closed are held by
    // reference and must outlive the routes.
    return { name,
        [&container](const fw::RouteContext &) {
            container.find<PageService>(QStringLiteral("shared"));
            return new QLabel("shared");
        },
        { [&container, &closed, name](const fw::RouteContext &) {
            // While the service from /a is registered, the binding of /b returns here, and its
            // page finds the instance /a built.
            if (container.isRegistered<PageService>(QStringLiteral("shared")))
                return;
            container.lazyPut<PageService>(
                [&closed, name] { return std::make_unique<PageService>(name, &closed); }, QStringLiteral("shared"));
        } },
        {} };
}

TEST_F(RouteScopeTest, AServiceFoundByTheRouteThatReplacesItsOwnerStaysWithTheNewRoute)
{
    nav.setRoutes({ sharingRoute(QStringLiteral("/a"), container, closed),
        sharingRoute(QStringLiteral("/b"), container, closed), { QStringLiteral("/home"),
            [](const fw::RouteContext &) { return new QLabel("home"); }, {}, {} } });
    // The steps run in order on one stack, each starting where the one before ended.
    struct Step {
        const char *what;
        std::function<void()> go;
        bool kept; ///< whether the service the first /a built is still registered afterwards
    };
    std::vector<std::optional<QCoro::Task<QVariant>>> open;
    auto keep = [&open](QCoro::Task<QVariant> task) { open.emplace_back(std::move(task)); };
    const Step steps[] = {
        { "the route replaced by itself", [&] { keep(nav.offAllNamed(QStringLiteral("/a"))); }, true },
        { "replaced by another route that shares it", [&] { keep(nav.offNamed(QStringLiteral("/b"))); }, true },
        { "a route pushed over it, then popped", [&] {
             keep(nav.toNamed(QStringLiteral("/a")));
             testsupport::spinEvents(5);
             nav.back();
         },
            true },
        { "its last holder leaves", [&] { keep(nav.offAllNamed(QStringLiteral("/home"))); }, false },
    };
    keep(nav.offAllNamed(QStringLiteral("/a")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return container.tryFind<PageService>(QStringLiteral("shared")); }));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.go();
        // A fixed spin, since a kept service gives no change that waitUntil could wait for.
        testsupport::spinEvents(20);
        EXPECT_EQ(container.isRegistered<PageService>(QStringLiteral("shared")), step.kept);
        EXPECT_EQ(closed.names.isEmpty(), step.kept) << closed.names.join(',').toStdString();
    }
    // One entry means one close, under the name of the route whose factory built the service: had
    // /b built its own, /b would be logged.
    EXPECT_EQ(closed.names, QStringList{ QStringLiteral("/a") });
}

} // namespace

#include "route_scope_test.moc"
