/*
 * Checks the map of levels without its page: which levels count as passed, which node is current,
 * where nodes and their joining path lie, and when the map scrolls. Progress is written to the
 * shared progress service, and the controller copies it onto the catalogue's level records when it
 * refreshes, so most checks write, refresh and then read the records. The geometry and path tests
 * call the layout and painter directly. Time moves only when a test advances the manual clock, and
 * queued navigation runs when a test spins the event loop.
 */
#include "config/routes.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/quest_learning/quest_map_controller.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "modules/quest_learning/views/quest_layout.h"
#include "modules/quest_learning/views/quest_path_painter.h"
#include "support/controller_harness.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "widgets/scroll_controller.h"

#include "quest_content_fixture.h"
#include "quest_fixture.h"

#include <gtest/gtest.h>

#include <QScrollArea>

#include <cmath>

namespace {

// Gives each test a catalogue of its own; the controller under test is created on demand by map().
class QuestMapTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        standInRoutes({Routes::questLearning});
        catalogue = std::make_unique<QuestDataManager>(questfixture::tableProviders);
    }

    // Creates the controller on first use and returns the registered one afterwards, so repeated
    // calls in a test see the same state.
    QuestMapController &map()
    {
        if (!fw::Container::instance().isRegistered<QuestMapController>())
            fw::Container::instance().put<QuestMapController>(std::make_unique<QuestMapController>(catalogue.get()));
        return fw::Container::instance().find<QuestMapController>();
    }

    // Controllers get a plain pointer to this catalogue, so it has to outlive their use of it.
    std::unique_ptr<QuestDataManager> catalogue;
};

TEST_F(QuestMapTest, EveryLevelIsOpenAVisitIsNoPassAndAPassedIdCountsForBothOfItsNodes)
{
    QuestMapController &m = map();
    EXPECT_FALSE(m.isLoading());
    ASSERT_EQ(m.levels.size(), 48);
    for (const QuestLevelPtr &l : m.levels()) {
        EXPECT_TRUE(l->isUnlocked);
        EXPECT_FALSE(l->isCompleted);
    }
    EXPECT_EQ(m.getCurrentLevelIndex(), 0);
    EXPECT_EQ(m.levels()[0].get(), catalogue->getAllLevels()[0].get()) << "the map shows the catalogue's records";

    // Counts nodes rather than ids, so an id shared by two nodes adds two.
    auto marked = [&] {
        int n = 0;
        for (const QuestLevelPtr &l : m.levels())
            n += l->isCompleted ? 1 : 0;
        return n;
    };
    QuestProgressService::to().markLevelAsVisited("level_21");
    m.refreshLevels();
    EXPECT_EQ(marked(), 0) << "an opened level is not a passed one";
    EXPECT_EQ(m.getCurrentLevelIndex(), 0);

    QuestProgressService::to().completeLevel("level_21", 90, 9, 10);
    QuestProgressService::to().completeLevel("level_0", 80, 8, 10);
    m.refreshLevels();
    // One node for level_0 and two for level_21, which sits at positions 21 and 22.
    EXPECT_EQ(marked(), 3);
    EXPECT_TRUE(m.levels()[21]->isCompleted);
    EXPECT_TRUE(m.levels()[22]->isCompleted);
    EXPECT_EQ(m.levels()[0]->score, 80);
    // The current level is the first one not passed, so passing level_21 far ahead doesn't move it
    // beyond position 1.
    EXPECT_EQ(m.getCurrentLevelIndex(), 1);

    m.resetAllProgress();
    EXPECT_FALSE(m.levels()[0]->isCompleted);
    EXPECT_EQ(m.levels()[0]->score, 80) << "a reset leaves the record's old score (not shown)";
    m.unlockAllLevels();
    // 30 against 48 records: unlocking is stored by level id, and several records can share an id.
    EXPECT_EQ(QuestProgressService::to().unlockedLevels.size(), 30);
    EXPECT_EQ(m.getCurrentLevelIndex(), 0);
}

TEST_F(QuestMapTest, TheMapAwaitsTheLevelRouteAndRefreshesOnReturn)
{
    QuestMapController &m = map();
    QuestLevelPtr first = m.levels()[0];
    bool done = false;
    // The controller, level and flag are parameters rather than captures: a coroutine copies its
    // parameters into its own frame, while captures stay in the lambda object. `flag` still points
    // to a local, so the coroutine has to finish before the test returns.
    auto run = [](QuestMapController *c, QuestLevelPtr level, bool *flag) -> QCoro::Task<> {
        co_await c->startLevel(level);
        *flag = true;
    };
    fw::fireAndForget(run(&m, first, &done), "test");
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::questLearning);
    const QVariantMap args = nav().arguments().toMap();
    // Compares addresses: the route must carry the very record the map shows, not an equal copy.
    EXPECT_EQ(args.value("level").value<QuestLevelPtr>().get(), first.get());
    EXPECT_FALSE(done);
    // The level page records the pass; the map sees it only once the route closes.
    QuestProgressService::to().completeLevel("level_0", 100, 8, 8);
    EXPECT_FALSE(first->isCompleted);
    nav().back();
    // Closing the route and resuming the waiting coroutine may take separate rounds of events, so
    // the loop is spun twice before the result is read.
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(first->isCompleted);
    EXPECT_EQ(m.getCurrentLevelIndex(), 1);
    EXPECT_TRUE(server->requests().isEmpty()) << "the course never calls a server";
}

TEST_F(QuestMapTest, AllPassedGivesTheLastIndexAndNoLevelsGiveNone)
{
    QuestMapController &m = map();
    for (const QuestLevelPtr &l : m.levels())
        QuestProgressService::to().completeLevel(l->levelId, 100, 1, 1);
    m.refreshLevels();
    // With no unpassed level left, the last position is given: 48 levels, index 47.
    EXPECT_EQ(m.getCurrentLevelIndex(), 47);

    fw::Container::instance().remove<QuestMapController>({}, true);
    // The controller below gets the address of this local catalogue, so it is removed from the
    // container at the end of the test, before `empty` is destroyed.
    QuestDataManager empty([](std::shared_ptr<EffectRandom>) { return QuestDataProviders{}; });
    auto &none = fw::Container::instance().put<QuestMapController>(std::make_unique<QuestMapController>(&empty));
    EXPECT_TRUE(none.levels.isEmpty());
    EXPECT_FALSE(none.getCurrentLevelIndex().has_value());
    fw::Container::instance().remove<QuestMapController>({}, true);
}

TEST_F(QuestMapTest, NodeGeometryInTheThreeLayouts)
{
    struct Case {
        QSize window;
        double content;
        double node, pitch, amplitude, centre;
    };
    // Shape matters as well as width. 800x600 gets the same numbers as 1400x900, whose nodes swing
    // round x = 400 although the content is 1400 wide; 1400x1500 falls back to the small nodes but
    // spreads over the full width, with amplitude 1400 / 4 = 350 and centre 1400 / 2 = 700.
    const Case cases[] = {
        {{500, 800}, 500, 80, 110, 125, 250},    // phone
        {{800, 1000}, 800, 100, 140, 200, 400},  // tablet, taller than wide
        {{1400, 900}, 1400, 110, 145, 200, 400}, // wide
        {{800, 600}, 800, 110, 145, 200, 400},   // tablet, wider than tall
        {{1400, 1500}, 1400, 80, 110, 350, 700}, // desktop width, taller than wide
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()));
        const QuestMapLayout l = QuestMapLayout::compute(c.window, c.content);
        EXPECT_EQ(l.nodeSize, c.node);
        EXPECT_EQ(l.itemHeight, c.pitch);
        EXPECT_DOUBLE_EQ(l.amplitude, c.amplitude);
        EXPECT_DOUBLE_EQ(l.centerX, c.centre);
        // Centre, right, centre, left, centre.
        EXPECT_NEAR(l.nodeCenterX(0), c.centre, 1e-9);
        EXPECT_NEAR(l.nodeCenterX(1), c.centre + c.amplitude, 1e-9);
        EXPECT_NEAR(l.nodeCenterX(2), c.centre, 1e-9);
        EXPECT_NEAR(l.nodeCenterX(3), c.centre - c.amplitude, 1e-9);
        // For the phone case node 2 has its centre at 2 * 110 + 20 + 40 = 280, and 48 rows need 48
        // * 110 + 100 = 5380.
        EXPECT_DOUBLE_EQ(l.nodeCenterY(2), 2 * c.pitch + 20 + c.node / 2);
        EXPECT_DOUBLE_EQ(l.areaHeight(48), 48 * c.pitch + 100);
    }
}

TEST_F(QuestMapTest, ThePathJoinsConsecutiveCentresWithCubicCurves)
{
    // Four nodes of size 80, a pitch of 110, an amplitude of 125 and a centre line at 250: the
    // numbers of the phone layout above.
    QuestPathPainter painter(4, 80, 110, 125, 250);
    const QPainterPath path = painter.path();
    // QPainterPath stores a cubic curve as three elements, two controls and an end point, so the
    // three curves between four nodes add nine to the opening move.
    ASSERT_EQ(path.elementCount(), 1 + 3 * 3);
    EXPECT_EQ(path.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(250, 60));
    // First curve: (250,60) → (375,170), controls (250,115) and (375,115).
    EXPECT_EQ(path.elementAt(1).type, QPainterPath::CurveToElement);
    // Both controls lie halfway down, (60 + 170) / 2 = 115, each under or over its own end, so the
    // curve leaves and enters the nodes vertically.
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(250, 115));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(375, 115));
    EXPECT_NEAR(path.elementAt(3).x, 375, 1e-9);
    EXPECT_NEAR(path.elementAt(3).y, 170, 1e-9);
    // A single node has no neighbour to be joined to.
    EXPECT_TRUE(QuestPathPainter(1, 80, 110, 125, 250).path().isEmpty());
}

TEST_F(QuestMapTest, TheDelayedScrollDoesNothingOnceTheMapHasClosed)
{
    // Two maps on scroll areas tall enough to move: the open one scrolls after 300 ms, the closed one not.
    QuestProgressService::ensureRegistered().completeLevel("level_0", 100, 1, 1);
    // Declared before the controllers, so the areas are destroyed after the controllers whose
    // scroll controllers are attached to them.
    QScrollArea openArea, closedArea;
    for (QScrollArea *area : {&openArea, &closedArea}) {
        auto *content = new QWidget;
        // A content of 8000 px in an area of 400 px leaves plenty of range, so a missing scroll
        // can't be blamed on the scroll bar's limit.
        content->setFixedSize(200, 8000);
        area->setWidget(content);
        area->resize(200, 400);
    }
    QuestMapController open(catalogue.get());
    QuestMapController closed(catalogue.get());
    open.onInit();
    closed.onInit();
    open.scrollController->attach(&openArea);
    closed.scrollController->attach(&closedArea);
    closed.onClose();
    // Stops one millisecond short of the delay, so the next step shows that the scroll starts
    // exactly at it.
    clock->clock.advance(QuestMapController::scrollDelayMs - 1);
    EXPECT_FALSE(open.lastScrollOffset().has_value()) << "the scroll waits 300 ms";
    clock->clock.advance(1);
    // level_0 is passed, so the current node is number 1, one pitch of 110 px down.
    EXPECT_EQ(open.lastScrollOffset(), std::optional<double>(110));
    EXPECT_FALSE(closed.lastScrollOffset().has_value());
    open.onClose();
}

} // namespace
