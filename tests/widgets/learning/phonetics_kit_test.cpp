/*
 * Tests two helpers for pages that rebuild themselves: one merges repeated requests into a single
 * run on the next event loop turn, the other empties a layout. The caller keeps the flag that says
 * a run is waiting, and the owner object decides whether it still happens.
 */
#include "support/run_task.h"
#include "widgets/learning/phonetics_kit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

TEST(PhoneticsKitTest, QueuedRunsCoalesceUntilTheNextTurn)
{
    QObject owner;
    bool queued = false;
    int runs = 0;
    // The first call sets the flag; the next two find it set and add nothing, so three calls give
    // one run.
    for (int i = 0; i < 3; ++i)
        PhoneticsKit::runOnceQueued(&owner, queued, [&runs] { ++runs; });
    EXPECT_EQ(runs, 0);
    testsupport::spinEvents(0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(queued);

    // Once run, a later ask queues a fresh run.
    PhoneticsKit::runOnceQueued(&owner, queued, [&runs] { ++runs; });
    testsupport::spinEvents(0);
    EXPECT_EQ(runs, 2);
}

// The owner is destroyed before the event loop turns, so the queued run must neither fire nor
// touch the flag that went with it.
TEST(PhoneticsKitTest, QueuedRunDiesWithItsOwner)
{
    int runs = 0;
    {
        // The flag lives in the owner, as a page's member does.
        struct Owner : QObject {
            bool queued = false;
        };
        auto owner = std::make_unique<Owner>();
        PhoneticsKit::runOnceQueued(owner.get(), owner->queued, [&runs] { ++runs; });
    }
    testsupport::spinEvents(0);
    EXPECT_EQ(runs, 0);
}

TEST(PhoneticsKitTest, ClearLayoutDeletesItemsAndTheirWidgets)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    QPointer<QLabel> first = new QLabel(QStringLiteral("а"));
    QPointer<QLabel> second = new QLabel(QStringLiteral("б"));
    layout->addWidget(first);
    layout->addStretch(1);
    layout->addWidget(second);

    // The stretch has no widget, so the helper must cope with that as well.
    PhoneticsKit::clearLayout(layout);

    EXPECT_EQ(layout->count(), 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    // The layout stays usable for the next build.
    layout->addWidget(new QLabel(QStringLiteral("в")));
    EXPECT_EQ(layout->count(), 1);
}

} // namespace
