// The start-up step only looks the handwriting fonts up: reading or registering them would keep
// their data for a home that never draws them.
#include "design/handwriting_fonts.h"
#include "modules/splash/startup_optimizer.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QResource>

// At namespace scope: the macros declare the resource's functions where they stand.
static void dropHandwritingFiles()
{
    Q_CLEANUP_RESOURCE(handwriting_fonts);
}

static void restoreHandwritingFiles()
{
    Q_INIT_RESOURCE(handwriting_fonts);
}

namespace {

const QString optimizerTag = QStringLiteral("StartupOptimizer");

class StartupFontsTest : public ::testing::Test {
protected:
    /// Runs the whole start-up step once more and waits for its background work.
    static void runStartupStep()
    {
        StartupOptimizer &optimizer = StartupOptimizer::instance();
        optimizer.isOptimized = false;
        optimizer.preloadFutures.clear();
        runTask(optimizer.optimizeStartup());
        ASSERT_TRUE(optimizer.isOptimized);
        runTask(optimizer.waitForPreloadCompletion());
    }

    static QStringList fontLines(const LogCapture &log)
    {
        QStringList out;
        for (const QString &message : log.messages(optimizerTag))
            if (message.startsWith(QStringLiteral("字体 ")))
                out << message;
        return out;
    }
};

// The handwriting files leave the app's bundle for as long as one lives.
struct WithoutHandwritingFiles {
    WithoutHandwritingFiles() { dropHandwritingFiles(); }
    ~WithoutHandwritingFiles() { restoreHandwritingFiles(); }
};

TEST_F(StartupFontsTest, TheStepFindsBothFilesAndRegistersNeitherFace)
{
    const QStringList families = { QStringLiteral("Marck Script"), QStringLiteral("Great Vibes") };
    for (const QString &family : families)
        ASSERT_FALSE(QFontDatabase::hasFamily(family))
            << family.toStdString() << " was registered before the step: this test needs a process without it";
    LogCapture log(optimizerTag);
    runStartupStep();
    EXPECT_EQ(fontLines(log), QStringList());
    for (const QString &family : families)
        EXPECT_FALSE(QFontDatabase::hasFamily(family)) << family.toStdString();

    // The first page that draws handwriting brings both faces in.
    EXPECT_EQ(HandwritingFonts::ensureRegistered(), QStringList());
    for (const QString &family : families)
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
}

TEST_F(StartupFontsTest, AMissingFileIsLoggedWithItsNameAndWhy)
{
    LogCapture log(optimizerTag);
    {
        WithoutHandwritingFiles missing;
        ASSERT_FALSE(QResource(QStringLiteral(":/lib/assets/fonts/MarckScript-Regular.ttf")).isValid());
        runStartupStep();
    }
    EXPECT_EQ(fontLines(log),
        QStringList({ QStringLiteral("字体 MarckScript 加载失败: lib/assets/fonts/MarckScript-Regular.ttf is not in "
                                     "the asset bundle"),
            QStringLiteral("字体 GreatVibes 加载失败: lib/assets/fonts/GreatVibes-Regular.ttf is not in the asset "
                           "bundle") }));
    // Back in the bundle, the same step finds them again.
    log.clear();
    runStartupStep();
    EXPECT_EQ(fontLines(log), QStringList());
}

} // namespace
