#include "base/reply_finished.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <memory>

namespace {

/// A reply the test finishes by hand.
class HandReply : public QNetworkReply {
public:
    void abort() override {}
    void finishNow()
    {
        setFinished(true);
        Q_EMIT finished();
    }
    void finishQuietly() { setFinished(true); }
    void sayProgress() { Q_EMIT downloadProgress(1, 2); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

/// Counts how far the awaiting coroutine got.
QCoro::Task<void> awaitAndCount(QNetworkReply *reply, std::shared_ptr<int> steps)
{
    ++*steps;
    co_await replyFinished(reply);
    ++*steps;
}

TEST(ReplyFinished, ResumesOnlyWhenTheReplyFinishes)
{
    HandReply reply;
    auto steps = std::make_shared<int>(0);
    auto task = awaitAndCount(&reply, steps);
    EXPECT_EQ(*steps, 1);
    reply.sayProgress();
    EXPECT_EQ(*steps, 1) << "resumed before the reply finished";
    reply.finishNow();
    EXPECT_EQ(*steps, 2);
    EXPECT_TRUE(task.isReady());
    // The connection went with the resume: a second finished does not resume a finished frame.
    Q_EMIT reply.finished();
    EXPECT_EQ(*steps, 2);
}

TEST(ReplyFinished, AnAlreadyFinishedReplyDoesNotWait)
{
    HandReply reply;
    reply.finishQuietly();
    auto steps = std::make_shared<int>(0);
    auto task = awaitAndCount(&reply, steps);
    EXPECT_EQ(*steps, 2);
    EXPECT_TRUE(task.isReady());
}

} // namespace
