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

class OtherService : public fw::Controller {
    Q_OBJECT
};

class RouteScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.setHost(&host);
        nav.setAnimationsEnabled(false);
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
    EXPECT_EQ(closed.names, QStringList{QStringLiteral("7")});
    EXPECT_TRUE(container.isRegistered<PageService>(QStringLiteral("tagged")));
}

TEST_F(RouteScopeTest, OffAllNamedReleasesEveryRemovedRoute)
{
    auto first = nav.toNamed(QStringLiteral("/detail/1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return container.isRegistered<PageService>(); }));
    auto newHome = nav.offAllNamed(QStringLiteral("/home"));
    EXPECT_FALSE(runTask(std::move(first)).isValid());
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.names == QStringList{QStringLiteral("1")}; }));
    EXPECT_FALSE(container.isRegistered<OtherService>());
}

} // namespace

#include "route_scope_test.moc"
