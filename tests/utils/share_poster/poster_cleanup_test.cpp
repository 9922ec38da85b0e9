// Poster files stay after sharing and are cleared at the next start.
#include "posters_fixture.h"

#include "framework/app_paths.h"
#include "framework/clock.h"

#include <QDir>
#include <QFile>
#include <QThread>

using namespace postertest;

namespace {

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class PosterCleanupTest : public PosterTest {};

TEST_F(PosterCleanupTest, SharedPosterStaysUntilTheNextStart)
{
    runTask(SharePosterService::shareInvitePoster());
    const ShareCall *call = fileShare();
    ASSERT_TRUE(call);
    const QString poster = call->paths.value(0);
    // The receiving side may still be reading it.
    EXPECT_TRUE(QFile::exists(poster));

    // The next start, a moment later: everything of the earlier run goes (a file stamped in the
    // very millisecond of the clean-up counts as this run's own).
    QThread::msleep(2);
    EXPECT_EQ(SharePosterService::removeStalePosterFiles(), 1);
    EXPECT_FALSE(QFile::exists(poster));
}

TEST_F(PosterCleanupTest, RemovesOnlyOlderPosterFiles)
{
    fw::ScopedManualClock time(1'800'000'000'000);
    const QString dir = fw::AppPaths::tempDir();
    const QStringList older = {QStringLiteral("share_poster_1700000000000.png"),
                               QStringLiteral("share_poster_1799999999999_1.png")};
    const QStringList kept = {QStringLiteral("share_poster_1800000000000.png"), // made during this start
                              QStringLiteral("share_poster_notes.txt"), QStringLiteral("page_1.png"),
                              QStringLiteral("other_share_poster_1.png")};
    for (const QString &name : older + kept)
        touch(dir + QLatin1Char('/') + name);

    EXPECT_EQ(SharePosterService::removeStalePosterFiles(), older.size());
    for (const QString &name : older)
        EXPECT_FALSE(QFile::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
    // Nothing left to remove.
    EXPECT_EQ(SharePosterService::removeStalePosterFiles(), 0);
}

TEST_F(PosterCleanupTest, TwoSharesInOneMillisecondKeepTheirOwnFiles)
{
    fw::ScopedManualClock time(1'800'000'000'000);
    // The 200 ms render wait runs on the manual clock: advance it while the shares run.
    auto first = SharePosterService::shareInvitePoster();
    auto second = SharePosterService::shareInvitePoster();
    // Both wait at once, so both files are named in the same millisecond.
    for (int i = 0; i < 600 && calls.size() < 2; ++i) {
        testsupport::spinEvents(5);
        if (time.clock.pendingTimers() == 2)
            time.clock.advance(SharePosterService::renderWaitMs);
    }
    ASSERT_EQ(calls.size(), 2);
    EXPECT_NE(calls[0].paths.value(0), calls[1].paths.value(0));
    EXPECT_TRUE(QFile::exists(calls[0].paths.value(0)));
    EXPECT_TRUE(QFile::exists(calls[1].paths.value(0)));
}
