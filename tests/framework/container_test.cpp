/*
 * Pins down how the container creates, finds, replaces and closes services. Service writes each
 * lifecycle step to the fixture's journal, so a test sets up registrations, clears the journal if
 * need be, acts, and compares the exact sequence of lines. Registrations are told apart by type
 * and tag, and are tied to the scope that the provider names when they are made, or to none. Ready
 * lines appear only where a test spins the event loop; elsewhere the journal goes from init
 * straight to close.
 */
#include "framework/container.h"
#include "framework/log_sink.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace containertest {

// Records its lifecycle in a shared journal, destruction included.
class Service : public fw::Lifecycle {
public:
    Service(QStringList *journal, QString name) : m_journal(journal), m_name(std::move(name)) {}
    ~Service() override { *m_journal << m_name + " deleted"; }
    void onInit() override { *m_journal << m_name + " init"; }
    void onReady() override { *m_journal << m_name + " ready"; }
    void onClose() override
    {
        *m_journal << m_name + " close";
        // Runs between the close and the deleted line, so a test can change the container in the
        // middle of a release.
        if (closeHook)
            closeHook();
    }
    const QString &name() const { return m_name; }

    std::function<void()> closeHook;

private:
    QStringList *m_journal;
    QString m_name;
};

struct Plain {
    int value = 0;
};

class Probe : public fw::Controller {
    Q_OBJECT
};

// Registered as Probe in one test, to tell the registered type from the runtime class.
class DerivedProbe : public Probe {
    Q_OBJECT
};

class FailingInit : public fw::Lifecycle {
public:
    // The flag outlives the object and shows that an instance whose onInit threw was destroyed.
    explicit FailingInit(bool *deleted) : m_deleted(deleted) {}
    ~FailingInit() override { *m_deleted = true; }
    void onInit() override { throw std::runtime_error("init failed"); }

private:
    bool *m_deleted;
};

} // namespace containertest

using namespace containertest;

namespace {

class ContainerTest : public ::testing::Test {
protected:
    std::unique_ptr<Service> make(const QString &name) { return std::make_unique<Service>(&journal, name); }
    std::function<std::unique_ptr<Service>()> builder(const QString &name, int *builds = nullptr)
    {
        // The lambda counts its runs, so a test can tell a builder that was merely kept from one
        // that was called.
        return [this, name, builds] {
            if (builds)
                ++*builds;
            return make(name);
        };
    }

    QStringList journal;
    // Declared after the journal and so destroyed before it: services deleted with the container
    // still write their last line there.
    fw::Container container;
};

} // namespace

TEST_F(ContainerTest, PutReplacesTheOldRegistrationAfterClosingAndDeletingIt)
{
    container.put(make("first"));
    container.put(make("second"));
    // The old service is closed and deleted before onInit of the new one runs, so the two are
    // never initialized side by side under one key.
    EXPECT_EQ(journal, (QStringList{"first init", "first close", "first deleted", "second init"}));
    EXPECT_EQ(container.find<Service>().name(), "second");

    container.put(make("tagged"), "t");
    EXPECT_EQ(container.find<Service>().name(), "second");
    EXPECT_EQ(container.find<Service>("t").name(), "tagged");
}

TEST_F(ContainerTest, PutOrFindKeepsTheFirstAndNeverBuildsTheSecond)
{
    int builds = 0;
    Service &first = container.putOrFind<Service>(builder("first", &builds));
    Service &again = container.putOrFind<Service>(builder("second", &builds));
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(journal, (QStringList{"first init"}));

    // An existing lazy registration also stays: it is built, the new builder is not run.
    int lazyBuilds = 0;
    container.lazyPut<Service>(builder("lazy", &lazyBuilds), "l");
    EXPECT_EQ(container.putOrFind<Service>(builder("other", &builds), "l").name(), "lazy");
    EXPECT_EQ(lazyBuilds, 1);
    EXPECT_EQ(builds, 1);
}

TEST_F(ContainerTest, LazyRegistrationIsBuiltOnFirstFindOnly)
{
    int builds = 0;
    container.lazyPut<Service>(builder("lazy", &builds));
    EXPECT_TRUE(container.isRegistered<Service>());
    EXPECT_EQ(builds, 0);
    // find builds the instance and runs onInit; tryFind then returns the same one, so builds stays
    // at 1.
    Service *a = &container.find<Service>();
    Service *b = container.tryFind<Service>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(journal, (QStringList{"lazy init"}));
}

TEST_F(ContainerTest, RemoveOfLazyRegistrationsKeepsOrDropsTheBuilder)
{
    struct Case {
        const char *name;
        bool fenix;
        bool force;
        bool registeredAfter;
    };
    // A plain remove destroys the built instance, but with fenix set the builder stays, so the
    // next find builds a second one; force drops the builder too.
    const Case cases[] = {
        {"renewable, plain remove", true, false, true},
        {"renewable, forced remove", true, true, false},
        {"not renewable, plain remove", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        int builds = 0;
        container.lazyPut<Service>(builder("lazy", &builds), {}, c.fenix);
        container.find<Service>();
        EXPECT_TRUE(container.remove<Service>({}, c.force));
        EXPECT_EQ(journal, (QStringList{"lazy init", "lazy close", "lazy deleted"}));
        EXPECT_EQ(container.isRegistered<Service>(), c.registeredAfter);
        if (c.registeredAfter) {
            EXPECT_EQ(container.find<Service>().name(), "lazy");
            EXPECT_EQ(builds, 2);
        } else {
            EXPECT_THROW(container.find<Service>(), fw::ServiceNotFound);
            EXPECT_EQ(builds, 1);
        }
        // Clears the registration the first renewable case still holds, so the next case starts
        // empty.
        container.reset();
    }
}

TEST_F(ContainerTest, PermanentRegistrationOnlyGoesWithForce)
{
    QString scope = "route-1";
    container.setScopeProvider([&] { return scope; });
    container.put(make("permanent"), {}, true);
    // Releasing the scope it was put in leaves a permanent registration alone, and so does remove
    // without force.
    container.releaseScope("route-1");
    EXPECT_FALSE(container.remove<Service>());
    EXPECT_TRUE(container.isRegistered<Service>());
    EXPECT_EQ(journal, (QStringList{"permanent init"}));

    EXPECT_TRUE(container.remove<Service>({}, true));
    EXPECT_FALSE(container.isRegistered<Service>());
    EXPECT_EQ(journal.last(), "permanent deleted");
}

TEST_F(ContainerTest, ScopeReleaseClosesItsRegistrationsNewestFirstAndKeepsProcessOnes)
{
    QString scope;
    container.setScopeProvider([&] { return scope; });
    container.put(make("process"), "p");

    scope = "route-1";
    container.put(make("a"), "a");
    container.lazyPut<Service>(builder("b"), "b");
    container.lazyPut<Service>(builder("unbuilt"), "u");
    container.put(make("c"), "c");
    {
        // Overrides the provider for this block: "startup" is put while the scope reads route-1,
        // yet belongs to no route and survives its release.
        fw::Container::ScopedNoRoute noRoute(container);
        container.put(make("startup"), "s");
    }
    // Built after c was put, yet b closes after c: the order follows registration, not building.
    // The entry u is never built, so it goes without a journal line.
    container.find<Service>("b");
    scope = "route-2";
    container.put(make("other-route"), "o");

    journal.clear();
    container.releaseScope("route-1");
    EXPECT_EQ(journal, (QStringList{"c close", "c deleted", "b close", "b deleted", "a close", "a deleted"}));
    for (const char *tag : {"a", "b", "u", "c"})
        EXPECT_FALSE(container.isRegistered<Service>(tag)) << tag;
    for (const char *tag : {"p", "s", "o"})
        EXPECT_TRUE(container.isRegistered<Service>(tag)) << tag;
}

TEST_F(ContainerTest, FindOfMissingServiceThrowsWithTheTypeAndTag)
{
    struct Case {
        QString tag;
        std::function<void()> lookup;
        std::string text;
    };
    // The message carries the tag only when one was given.
    const Case cases[] = {
        {{}, [&] { container.find<Plain>(); }, "Service not found: containertest::Plain"},
        {"t", [&] { container.find<Plain>("t"); }, "Service not found: containertest::Plain (tag t)"},
        {{}, [&] { container.find<Probe>(); }, "Service not found: containertest::Probe"},
        {"learning_completed", [&] { container.find<Probe>("learning_completed"); },
         "Service not found: containertest::Probe (tag learning_completed)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.lookup();
            ADD_FAILURE() << "no exception";
        } catch (const fw::ServiceNotFound &e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
    // A tagged lookup never falls back to the untagged registration.
    container.put(std::make_unique<Plain>());
    EXPECT_THROW(container.find<Plain>("t"), fw::ServiceNotFound);
    EXPECT_EQ(container.tryFind<Plain>("t"), nullptr);
    EXPECT_NE(container.tryFind<Plain>(), nullptr);
    EXPECT_TRUE(container.isRegistered<Plain>());
    EXPECT_FALSE(container.isRegistered<Plain>("t"));
    EXPECT_FALSE(container.remove<Plain>("t"));
}

TEST_F(ContainerTest, OnReadyRunsOnTheNextTurnAndNeverAfterRemove)
{
    container.put(make("kept"), "k");
    container.put(make("gone"), "g");
    EXPECT_EQ(journal, (QStringList{"kept init", "gone init"}));
    // Removed before the event loop turns, so its pending onReady must be dropped; "kept" gets its
    // call in the spin below.
    container.remove<Service>("g");
    testsupport::spinEvents(10);
    EXPECT_EQ(journal, (QStringList{"kept init", "gone init", "gone close", "gone deleted", "kept ready"}));
}

TEST_F(ContainerTest, FailingOnInitLeavesNothingRegistered)
{
    bool deleted = false;
    EXPECT_THROW(container.put(std::make_unique<FailingInit>(&deleted)), std::runtime_error);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(container.isRegistered<FailingInit>());

    // A lazy one keeps its builder: find reports the failure, tryFind gives null.
    int builds = 0;
    bool lazyDeleted = false;
    container.lazyPut<FailingInit>([&] {
        ++builds;
        return std::make_unique<FailingInit>(&lazyDeleted);
    });
    EXPECT_THROW(container.find<FailingInit>(), std::runtime_error);
    EXPECT_TRUE(lazyDeleted);
    // The failed instance was not kept, so tryFind runs the builder again, fails the same way and
    // turns that into null; hence two builds.
    EXPECT_EQ(container.tryFind<FailingInit>(), nullptr);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(container.isRegistered<FailingInit>());
}

TEST_F(ContainerTest, RunsControllerHooksAndLogsTheRuntimeClassName)
{
    QStringList lines;
    fw::setToolkitLogWriter([&](const QString &text, bool) { lines << text; });
    // Registered and removed as Probe, while the log lines must name DerivedProbe, the class of
    // the object itself.
    Probe &probe = container.put<Probe>(std::make_unique<DerivedProbe>());
    QPointer<Probe> guard(&probe);
    EXPECT_TRUE(probe.initialized());
    EXPECT_TRUE(container.remove<Probe>());
    // The writer refers to the local list, so it is taken out before the test ends.
    fw::setToolkitLogWriter({});

    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(lines.contains("Instance \"containertest::DerivedProbe\" has been created")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Instance \"containertest::DerivedProbe\" has been initialized"));
    EXPECT_TRUE(lines.contains("Instance \"containertest::DerivedProbe\" deleted from memory"));
}

TEST_F(ContainerTest, InstanceDeletedElsewhereIsForgottenNotDeletedTwice)
{
    QObject parent;
    auto probe = std::make_unique<Probe>();
    // Gives the object a second owner: deleting it through the parent must make the container
    // forget it, and the reset below must not delete it again.
    probe->setParent(&parent);
    container.put<Probe>(std::move(probe));
    delete parent.findChild<Probe *>();
    EXPECT_EQ(container.tryFind<Probe>(), nullptr);
    EXPECT_FALSE(container.isRegistered<Probe>());
    container.reset();
}

TEST_F(ContainerTest, ResetClosesEverythingNewestFirst)
{
    // Permanent, and still closed: reset doesn't spare such registrations.
    container.put(make("a"), "a", true);
    container.lazyPut<Service>(builder("b"), "b");
    container.find<Service>("b");
    container.put(make("c"), "c");
    journal.clear();
    container.reset();
    EXPECT_EQ(journal, (QStringList{"c close", "c deleted", "b close", "b deleted", "a close", "a deleted"}));
    EXPECT_FALSE(container.isRegistered<Service>("a"));
}

TEST_F(ContainerTest, ReleaseCopesWithAServiceThatChangesTheContainerWhileClosing)
{
    QString scope = "route-1";
    container.setScopeProvider([&] { return scope; });
    container.put(make("a"), "a");
    Service &b = container.put(make("b"), "b");
    // While b closes, the hook removes a, which the running release had yet to reach, and adds a
    // new permanent entry. So a closes inside b's closing and isn't closed again, and "process",
    // though put while the scope reads route-1, stays because it is permanent.
    b.closeHook = [this] {
        container.remove<Service>("a");
        container.put(make("process"), "p", true);
    };
    journal.clear();
    container.releaseScope("route-1");
    EXPECT_EQ(journal, (QStringList{"b close", "a close", "a deleted", "process init", "b deleted"}));
    EXPECT_TRUE(container.isRegistered<Service>("p"));
    EXPECT_FALSE(container.isRegistered<Service>("a"));
}

TEST_F(ContainerTest, LazyBuilderThatLooksItselfUpFailsInsteadOfRecursing)
{
    // The builder asks for the very instance it is building. find reports this as a logic_error,
    // tryFind as null, and the registration stays.
    container.lazyPut<Service>([this]() -> std::unique_ptr<Service> {
        container.find<Service>("self");
        return make("never");
    }, "self");
    EXPECT_THROW(container.find<Service>("self"), std::logic_error);
    EXPECT_EQ(container.tryFind<Service>("self"), nullptr);
    EXPECT_TRUE(container.isRegistered<Service>("self"));
}

TEST_F(ContainerTest, AnInstanceReplacedFromAnotherRouteLivesUntilItsOwnRouteGoes)
{
    struct Case {
        const char *what;
        bool lazy; ///< replaced with lazyPut (and looked up) rather than put
        const char *replacingScope;
        QStringList afterReplace; ///< journal right after the replacement
    };
    const Case cases[] = {
        { "put from another route", false, "route-2", { "new init" } },
        { "lazyPut from another route", true, "route-2", { "new init" } },
        { "put from the same route", false, "route-1", { "old close", "old deleted", "new init" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString scope = "route-1";
        container.setScopeProvider([&] { return scope; });
        container.put(make("old"));
        journal.clear();
        scope = c.replacingScope;
        if (c.lazy)
            container.lazyPut<Service>(builder("new"));
        else
            container.put(make("new"));
        EXPECT_EQ(container.find<Service>().name(), "new");
        // From another route, the replaced instance is no longer found but stays open until
        // route-1 is released; from the same route it closes at once. So the first case shows only
        // "new init" here, and "old close" comes with releaseScope.
        EXPECT_EQ(journal, c.afterReplace);

        journal.clear();
        container.releaseScope("route-1");
        // The variable still holds the replacing scope: with route-1 the release takes the new
        // service, otherwise only the old one.
        if (scope == "route-1") {
            EXPECT_EQ(journal, (QStringList{ "new close", "new deleted" }));
        } else {
            EXPECT_EQ(journal, (QStringList{ "old close", "old deleted" }));
            EXPECT_EQ(container.find<Service>().name(), "new");
        }
        container.reset();
        journal.clear();
    }
}

TEST_F(ContainerTest, ResetAlsoClosesInstancesKeptForTheirRoute)
{
    QString scope = "route-1";
    container.setScopeProvider([&] { return scope; });
    container.put(make("old"));
    scope = "route-2";
    container.put(make("new"));
    journal.clear();
    container.reset();
    // The replaced instance is out of reach of find, yet reset closes it, after the newer one.
    EXPECT_EQ(journal, (QStringList{ "new close", "new deleted", "old close", "old deleted" }));
}

#include "container_test.moc"
