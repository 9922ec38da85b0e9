#include "framework/worker.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QStringList>

#include <stdexcept>

namespace {

QCoro::Task<> awaitReady(QStringList *order, bool afterWork)
{
    // A future that is done already: QCoro passes its wait without a turn of the loop.
    if (afterWork)
        co_await fw::afterWork(QtFuture::makeReadyFuture());
    else
        co_await QtFuture::makeReadyFuture();
    order->append(QStringLiteral("resumed"));
}

TEST(WorkerTest, AWorkDoneBeforeItsWaitHasWhatItPostedHandledFirst)
{
    struct Case {
        const char *name;
        bool afterWork;
        QString expected;
    };
    const Case cases[] = {
        { "QCoro's wait", false, QStringLiteral("resumed posted") },
        { "afterWork", true, QStringLiteral("posted resumed") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList order;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&order] { order.append(QStringLiteral("posted")); }, Qt::QueuedConnection);
        testsupport::runTask(awaitReady(&order, c.afterWork));
        testsupport::spinEvents(0);
        EXPECT_EQ(order.join(QLatin1Char(' ')), c.expected);
    }
}

QCoro::Task<> logAroundWork(int round)
{
    co_await fw::runOnWorker([round] {
        LogUtils::printLog(
            QStringLiteral("WorkerTest"), QStringLiteral("work %1").arg(round), QString(), LogLevel::debug, true);
    });
    LogUtils::printLog(
        QStringLiteral("WorkerTest"), QStringLiteral("after %1").arg(round), QString(), LogLevel::debug, true);
}

TEST(WorkerTest, WhatAWorkLogsIsLoggedBeforeWhatItsCallerLogsAfterIt)
{
    // Work this short is often done before its caller begins to wait for it. Written past the
    // log's filters, which would keep one line of two this close.
    LogCapture capture(QStringLiteral("WorkerTest"));
    QStringList expected;
    for (int round = 0; round < 200; ++round) {
        testsupport::runTask(logAroundWork(round));
        expected << QStringLiteral("work %1").arg(round) << QStringLiteral("after %1").arg(round);
    }
    testsupport::spinEvents(0);
    QStringList logged;
    for (const LogCapture::Line &line : capture.lines)
        logged << line.message;
    EXPECT_EQ(logged.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
}

QCoro::Task<> failingWork()
{
    co_await fw::runOnWorker([] { throw std::runtime_error("broken"); });
}

TEST(WorkerTest, WhatTheWorkThrowsIsThrownToItsCaller)
{
    EXPECT_THROW(testsupport::runTask(failingWork()), std::runtime_error);
}

} // namespace
