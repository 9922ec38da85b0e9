#include "modules/splash/startup_optimizer.h"

#include "framework/async.h"
#include "modules/splash/performance_config.h"
#include "utils/log_utils.h"

#include <QGuiApplication>
#include <QResource>
#include <QWindow>

#include <exception>

namespace {

const QString startupOptimizerTag = QStringLiteral("StartupOptimizer");
const QStringList fontNames = { QStringLiteral("MarckScript"), QStringLiteral("GreatVibes") };

QString fontAsset(const QString &name)
{
    return QStringLiteral("lib/assets/fonts/") + name + QStringLiteral("-Regular.ttf");
}

// Why the bundled file `asset` cannot be read, or empty when it can. Looks the file up without
// reading it: its data would stay resident for nothing.
QString unreadableBecause(const QString &asset)
{
    const QResource resource(QStringLiteral(":/") + asset);
    if (!resource.isValid())
        return asset + QStringLiteral(" is not in the asset bundle");
    if (resource.uncompressedSize() <= 0)
        return asset + QStringLiteral(" is empty");
    return {};
}

// Checks that both font files are there. Registering them waits for the first page that draws
// handwriting (HandwritingFonts::ensureRegistered), so the home keeps no font data for it.
QCoro::Task<> preloadFonts()
{
    for (const QString &name : fontNames) {
        const QString error = unreadableBecause(fontAsset(name));
        if (!error.isEmpty())
            LogUtils::printLog(
                startupOptimizerTag, QStringLiteral("字体 ") + name + QStringLiteral(" 加载失败: ") + error, name);
    }
    co_return;
}

// Checks that both images are there, as the fonts. Decoding one here would load every image
// format plugin of the toolkit (Qt asks each of them about a PNG) for a home that shows neither.
QCoro::Task<> preloadImages()
{
    for (const QString &path : StartupOptimizer::imageAssets()) {
        const QString error = unreadableBecause(path);
        if (!error.isEmpty())
            LogUtils::printLog(
                startupOptimizerTag, QStringLiteral("图片 ") + path + QStringLiteral(" 预加载失败: ") + error, path);
    }
    co_return;
}

QCoro::Task<> completed()
{
    co_return;
}

} // namespace

StartupOptimizer &StartupOptimizer::instance()
{
    static StartupOptimizer optimizer;
    return optimizer;
}

QStringList StartupOptimizer::fontAssets()
{
    QStringList out;
    for (const QString &name : fontNames)
        out << fontAsset(name);
    return out;
}

QStringList StartupOptimizer::imageAssets()
{
    return { QStringLiteral("lib/assets/images/app_logo_4x.jpg"), QStringLiteral("lib/assets/images/mask_head.png") };
}

Qt::ScreenOrientations StartupOptimizer::orientationsForWidth(qreal logicalWidth)
{
    if (logicalWidth >= largeScreenMinWidth)
        return Qt::PortraitOrientation | Qt::InvertedPortraitOrientation | Qt::LandscapeOrientation
            | Qt::InvertedLandscapeOrientation;
    return Qt::PortraitOrientation | Qt::InvertedPortraitOrientation;
}

QCoro::Task<> StartupOptimizer::optimizeStartup()
{
    if (isOptimized)
        co_return;
    try {
        _criticalInitialization();
        _startBackgroundPreloading();
        _configurePerformance();
        isOptimized = true;
    } catch (...) {
        LogUtils::printLog(startupOptimizerTag,
            QStringLiteral("启动优化失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
    }
}

QCoro::Task<> StartupOptimizer::waitForPreloadCompletion()
{
    if (preloadFutures.empty())
        co_return;
    std::vector<QCoro::Task<>> pending = std::move(preloadFutures);
    preloadFutures.clear();
    QString failure;
    for (QCoro::Task<> &task : pending) {
        try {
            co_await task;
        } catch (...) {
            failure = fw::describeException(std::current_exception());
        }
    }
    if (!failure.isEmpty())
        LogUtils::printLog(startupOptimizerTag, QStringLiteral("等待预加载完成时出错: ") + failure, {}, LogLevel::warn);
}

void StartupOptimizer::_criticalInitialization()
{
    // A desktop window has no edge-to-edge mode to ask for; the orientation rule is kept so that
    // the same sizes decide it as elsewhere in the app.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    qreal width = 0;
    if (!windows.isEmpty() && windows.first()->devicePixelRatio() > 0)
        width = windows.first()->width(); // Qt sizes are already logical pixels
    m_orientations = orientationsForWidth(width);
}

void StartupOptimizer::_startBackgroundPreloading()
{
    preloadFutures.push_back(preloadFonts());
    preloadFutures.push_back(preloadImages());
    preloadFutures.push_back(completed()); // audio: nothing to warm up
    preloadFutures.push_back(completed()); // network: nothing to warm up
}

void StartupOptimizer::_configurePerformance()
{
    PerformanceConfig::instance().configureForDevice();
}
