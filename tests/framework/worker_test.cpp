/*
 * Checks when a coroutine resumes after waiting for a work, relative to what was queued or logged
 * before, and which exception reaches it. Small coroutines wait through plain QCoro, fw::afterWork
 * or fw::runOnWorker and leave their traces in a string list or in the log. The tests drive them
 * with testsupport::runTask and compare the traces, joined to one text, with the expected order.
 */
#include "framework/worker.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QStringList>
#include <QUnhandledException>

#include <QtConcurrent/QtConcurrentRun>
#include <functional>

#include <functional>
#include <stdexcept>

namespace {

enum class Wait { qcoro, afterWork, typedAfterWork };

QCoro::Task<> awaitReady(QStringList *order, Wait wait)
{
    // A future that is done already: QCoro passes its wait without a turn of the loop.
    switch (wait) {
    case Wait::qcoro:
        co_await QtFuture::makeReadyFuture();
        break;
    case Wait::afterWork:
        co_await fw::afterWork(QtFuture::makeReadyFuture());
        break;
    case Wait::typedAfterWork:
        QFuture<int> work = QtFuture::makeReadyFuture(7);
        // The 7 lands in the list ahead of "resumed", which shows that the typed wait hands the
        // result through.
        order->append(QString::number(co_await fw::afterWork(std::move(work))));
        break;
    }
    order->append(QStringLiteral("resumed"));
}

// Both branches must end in the same wrapped exception; `typed` only chooses which form of future
// is waited for. `order` is written after the wait, so it has to outlive the task.
QCoro::Task<> awaitFailed(QStringList *order, bool typed)
{
    // Done, with what the work threw, before the wait begins.
    QFutureInterface<int> failing(QFutureInterfaceBase::Started);
    failing.reportException(QUnhandledException(std::make_exception_ptr(std::runtime_error("broken"))));
    failing.reportFinished();
    try {
        QFuture<int> work = failing.future();
        if (typed) {
            order->append(QString::number(co_await fw::afterWork(std::move(work))));
        } else {
            // The untyped future shares the state of the typed one, so the stored exception comes
            // with it.
            QFuture<void> untyped(work);
            co_await fw::afterWork(std::move(untyped));
        }
    } catch (const QUnhandledException &e) {
        // Only the wrapper is caught outside. Its inner exception is thrown again to reach the
        // text "broken"; a bare runtime_error from the wait would pass this handler and leave the
        // coroutine.
        try {
            std::rethrow_exception(e.exception());
        } catch (const std::runtime_error &inner) {
            order->append(QString::fromLatin1(inner.what()));
        }
    }
    order->append(QStringLiteral("resumed"));
}

TEST(WorkerTest, AWorkDoneBeforeItsWaitHasWhatItPostedHandledFirst)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<>(QStringList *)> wait;
        QString expected;
    };
    const Case cases[] = {
        { "QCoro's wait", [](QStringList *o) { return awaitReady(o, Wait::qcoro); }, QStringLiteral("resumed posted") },
        { "afterWork", [](QStringList *o) { return awaitReady(o, Wait::afterWork); },
            QStringLiteral("posted resumed") },
        { "typed afterWork", [](QStringList *o) { return awaitReady(o, Wait::typedAfterWork); },
            QStringLiteral("posted 7 resumed") },
        { "afterWork, failed", [](QStringList *o) { return awaitFailed(o, false); },
            QStringLiteral("posted broken resumed") },
        { "typed afterWork, failed", [](QStringList *o) { return awaitFailed(o, true); },
            QStringLiteral("posted broken resumed") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList order;
        // Queued before the coroutine is created, because a QCoro task runs at once up to its
        // first real suspension. With plain QCoro "resumed" is therefore in the list before the
        // loop gets to this call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&order] { order.append(QStringLiteral("posted")); }, Qt::QueuedConnection);
        testsupport::runTask(c.wait(&order));
        // A wait that never suspended may leave the posted call pending. It must run before the
        // join, and before `order`, which it holds by reference, goes out of scope.
        testsupport::spinEvents(0);
        EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), c.expected.toStdString());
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

/// Runs 200 rounds of `round` (a work logging "work N", its caller "after N" once it is back) and
/// expects every pair in that order.
void expectEachWorkLoggedBeforeItsCaller(const std::function<void(int)> &round)
{
    // Written past the log's filters, which would keep one line of two this close.
    LogCapture capture(QStringLiteral("WorkerTest"));
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        round(i);
        expected << QStringLiteral("work %1").arg(i) << QStringLiteral("after %1").arg(i);
    }
    testsupport::spinEvents(0);
    QStringList logged;
    for (const LogCapture::Line &line : capture.lines)
        logged << line.message;
    // Rounds 0 and 1 give "work 0 after 0 work 1 after 1". Comparing the whole text makes a
    // missing, extra or swapped line fail.
    EXPECT_EQ(logged.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
}

TEST(WorkerTest, WhatAWorkLogsIsLoggedBeforeWhatItsCallerLogsAfterIt)
{
    // Work this short is often done before its caller begins to wait for it.
    expectEachWorkLoggedBeforeItsCaller([](int round) { testsupport::runTask(logAroundWork(round)); });
}

QCoro::Task<> failingWork()
{
    co_await fw::runOnWorker([] { throw std::runtime_error("broken"); });
}

// An untyped work's exception arrives with its own type, unlike that of a typed work below, which
// arrives in Qt's wrapper.
TEST(WorkerTest, WhatTheWorkThrowsIsThrownToItsCaller)
{
    EXPECT_THROW(testsupport::runTask(failingWork()), std::runtime_error);
}

QCoro::Task<QString> logAroundTypedWork(int round)
{
    QFuture<QString> work = QtConcurrent::run([round] {
        LogUtils::printLog(
            QStringLiteral("WorkerTest"), QStringLiteral("work %1").arg(round), QString(), LogLevel::debug, true);
        return QStringLiteral("result %1").arg(round);
    });
    const QString result = co_await fw::afterWork(std::move(work));
    LogUtils::printLog(
        QStringLiteral("WorkerTest"), QStringLiteral("after %1").arg(round), QString(), LogLevel::debug, true);
    co_return result;
}

TEST(WorkerTest, ATypedWorkGivesItsResultAfterWhatItLogged)
{
    expectEachWorkLoggedBeforeItsCaller([](int round) {
        EXPECT_EQ(testsupport::runTask(logAroundTypedWork(round)), QStringLiteral("result %1").arg(round));
    });
}

QCoro::Task<int> failingTypedWork()
{
    // The return type is spelled out because a body that only throws would be deduced as void, and
    // the run would then not give a QFuture<int>.
    QFuture<int> work = QtConcurrent::run([]() -> int { throw std::runtime_error("broken"); });
    co_return co_await fw::afterWork(std::move(work));
}

TEST(WorkerTest, WhatATypedWorkThrowsIsThrownToItsCaller)
{
    // QtConcurrent hands a foreign exception over wrapped; the wait keeps it as it came.
    EXPECT_THROW(testsupport::runTask(failingTypedWork()), QUnhandledException);
}

} // namespace
