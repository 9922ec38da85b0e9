// The start-up step only looks its fonts and images up: reading, registering or decoding them
// would keep their data, and the image plugins, for a home that never draws them. A program of its
// own, so that no earlier test has registered a face or loaded a plugin.
#include "design/handwriting_fonts.h"
#include "modules/splash/startup_optimizer.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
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

class StartupAssetsTest : public ::testing::Test {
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

TEST_F(StartupAssetsTest, TheStepFindsBothFilesAndRegistersNeitherFace)
{
    const QStringList families = { QStringLiteral("Marck Script"), QStringLiteral("Great Vibes") };
    for (const QString &family : families)
        ASSERT_FALSE(QFontDatabase::hasFamily(family))
            << family.toStdString() << " was registered before the step (this program must stay apart from "
            << "the splash's tests, whose pages register the faces as they fade in)";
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

TEST_F(StartupAssetsTest, AMissingFileIsLoggedWithItsNameAndWhy)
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

// Qt asks every image format plugin about a PNG it decodes: the step decodes nothing, so none is
// loaded, and a missing image is logged as the fonts are.
TEST_F(StartupAssetsTest, TheStepLoadsNoImagePlugin)
{
    const auto imagePlugins = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return -1;
        return int(maps.readAll().count("/imageformats/"));
    };
    ASSERT_EQ(imagePlugins(), 0) << "an image plugin was loaded before the step";
    LogCapture log(optimizerTag);
    runStartupStep();
    EXPECT_EQ(imagePlugins(), 0);
    for (const QString &message : log.messages(optimizerTag))
        EXPECT_FALSE(message.startsWith(QStringLiteral("图片 "))) << message.toStdString();
}

} // namespace
