#include "main.h"

#include "app.h"
#include "app_startup.h"
#include "design/app_font.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "framework/navigator.h"
#include "framework/picture.h"
#include "framework/platform/font_warmup.h"
#include "framework/platform/malloc_arenas.h"
#include "framework/platform/sqlite_library.h"
#include "framework/platform/web_view.h"
#include "global/services/deep_link_channel.h"
#include "global/services/deep_link_service.h"
#include "guarded_start.h"
#include "startup_timing.h"
#include "utils/log_utils.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

namespace {

/// How long work deferred past the first frame waits at most once the frame is due.
constexpr int firstFrameLimitMs = 2000;

/// For developers and visual checks: ZORVIK_SCREENSHOT=<file.png> grabs the window once it has
/// settled (ZORVIK_SCREENSHOT_DELAY_MS, default 1500) and closes it.
void scheduleScreenshot(QWidget *window)
{
    const QString screenshot = qEnvironmentVariable("ZORVIK_SCREENSHOT");
    if (screenshot.isEmpty())
        return;
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("ZORVIK_SCREENSHOT_DELAY_MS", &ok);
    QTimer::singleShot(ok ? delay : 1500, window, [window, screenshot] {
        if (!fw::grabPicture(window).save(screenshot))
            LogUtils::printLog(
                QStringLiteral("AppEngine"), QStringLiteral("截图保存失败: ") + screenshot, {}, LogLevel::warn);
        // The runner's window holds the app's: closing that one ends the run.
        window->window()->close();
    });
}

/// The root widget: the app's window always fills it.
class AppEngineView : public QWidget {
public:
    AppEngineView() { setAttribute(Qt::WA_NoSystemBackground); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QObject *child : children()) {
            if (child->isWidgetType())
                static_cast<QWidget *>(child)->setGeometry(rect());
        }
    }
};

} // namespace

void AppEngine::prepareProcess()
{
    StartupTiming::markEntry();
    fw::limitMallocArenas(); // before QApplication starts any thread
    // The web engine reads these when it first starts, which is long after QApplication exists.
    // Written before any thread starts: a getenv on another thread while setenv moves the
    // environment reads freed memory.
    fw::prepareWebEngineEnvironment();
    // While QApplication connects to the window system; the font database is filled from it later.
    fw::FontWarmup::prepare();
    // And the preferences store's SQLite and driver plugin, which the start opens first.
    fw::prepareSqliteDriver();
}

AppEngine::AppEngine(Project project) : m_project(std::move(project))
{
}

AppEngine::~AppEngine()
{
    fw::FontWarmup::wait(); // it fills the application object's font database
    if (m_started && !m_handedOver) {
        // Services are closed while the window and the application object still exist.
        fw::Container::instance().reset();
        m_root.reset();
        AppStartup::releaseNetwork();
    }
    delete m_view.data();
}

void AppEngine::start()
{
    if (m_started)
        return;
    m_started = true;
    LogUtils::installQtMessageHandler();
    LogUtils::connectToolkit();
    AppStartup::installHooks();
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Quillbyte"));
    AppFont::installApplicationFont();

    const QStringList links = GuardedStart::acceptArguments(m_project.arguments);
    // A running instance takes the links over; this one has nothing left to do.
    if (!links.isEmpty() && DeepLinkChannel::handOver(links)) {
        m_handedOver = true;
        return;
    }
    DeepLinkService::setLaunchLinks(links);
    // Filled beside the services' start; the splash's first text would fill it on this thread.
    fw::FontWarmup::start();
}

QWidget *AppEngine::createView(QSize size)
{
    if (!m_started || m_handedOver || m_view)
        return m_view;
    m_view = new AppEngineView;
    m_view->resize(size);
    // Global::init's work that the first page does not need waits until that page is shown.
    fw::FirstFrame::expect();
    QPointer<AppEngine> self(this);
    auto startUi = [self] {
        if (self)
            self->startUi();
    };
    GuardedStart::guarded([startUi] { fw::fireAndForget(GuardedStart::main(startUi), QStringLiteral("main")); });
    return m_view;
}

void AppEngine::startUi()
{
    if (m_uiStarted || !m_view)
        return;
    m_uiStarted = true;
    try {
        fw::Navigator &navigator = fw::Navigator::instance();
        StartupTiming::watchFirstFrame(navigator);
        connect(&navigator, &fw::Navigator::routeChanged, this, &AppEngine::scheduleFrame);
        m_root = std::make_unique<App>();
        m_root->start(m_view);
        if (QWidget *window = m_root->window())
            scheduleScreenshot(window);
        scheduleFrame();
    } catch (...) {
        // Without a window there is nothing to run: end instead of idling invisibly.
        GuardedStart::onZoneError(fw::describeException(std::current_exception()), QStringLiteral("startUi"));
        QCoreApplication::exit(1);
    }
}

void AppEngine::setNextFrameCallback(std::function<void()> callback)
{
    m_frameCallback = std::move(callback);
    scheduleFrame();
}

void AppEngine::forceRedraw()
{
    m_redrawRequested = true;
    scheduleFrame();
}

void AppEngine::scheduleFrame()
{
    if (m_frameQueued || !m_frameCallback || !m_redrawRequested || !m_view)
        return;
    if (!fw::Navigator::instance().currentPage() || !m_root)
        return; // nothing worth a frame until the first page is there
    m_frameQueued = true;
    QTimer::singleShot(0, this, &AppEngine::completeFrame);
}

void AppEngine::completeFrame()
{
    m_frameQueued = false;
    if (!m_view || !m_frameCallback)
        return;
    m_redrawRequested = false;
    // The page is there and laid out for the view's size; Qt paints it when the window is exposed,
    // so the first frame on the screen is the page's, never an empty window. (Drawing it into an
    // image first cost a whole extra paint of the splash.)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_view->ensurePolished();
    std::function<void()> callback = std::move(m_frameCallback);
    m_frameCallback = {};
    callback();
    // The first paint of the page releases the waiting work; a window that is never exposed must
    // not hold it for ever.
    QTimer::singleShot(firstFrameLimitMs, this, [] { fw::FirstFrame::shown(); });
}

void AppEngine::reportHandlerException(const char *where) noexcept
{
    try {
        GuardedStart::onZoneError(
            fw::describeException(std::current_exception()), QString::fromUtf8(where ? where : ""));
    } catch (...) {
        // The report itself failed: nothing left that could tell anyone.
    }
}

namespace {
const QString pluginBindingsTag = QStringLiteral("Plugins");
}

const QList<PluginBindings::Kind> &PluginBindings::kinds()
{
    // The layers make their process-wide objects on first use, so binding loads nothing (no audio
    // device, no bus) before the first frame.
    static const QList<Kind> list = {
        { "audio_player", "fw::AudioBackend (Qt Multimedia)" },
        { "file_selector", "ImagePicker" },
        { "crash_core", "fw::CrashReporter" },
        { "speech_evaluation", "SpeechEvalChannel" },
        { "audio_player_2", "fw::AssetAudioPlayer" },
        { "permissions", "fw::MicrophonePermission" },
        { "audio_recorder", "fw::QtAudioRecorder" },
        { "share", "ShareUtils" },
        { "url_launcher", "fw::UrlOpener" },
    };
    return list;
}

const PluginBindings::Kind *PluginBindings::find(const char *name)
{
    if (!name)
        return nullptr;
    for (const Kind &kind : kinds()) {
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    }
    LogUtils::printLog(pluginBindingsTag, QStringLiteral("没有对应的插件层: ") + QString::fromUtf8(name),
        QString::fromUtf8(name), LogLevel::warn);
    return nullptr;
}

void PluginBindings::bind(const Kind &kind)
{
    const QString name = QString::fromLatin1(kind.name);
    m_bound << name;
    LogUtils::printLog(
        pluginBindingsTag, QStringLiteral("插件已绑定: %1 → %2").arg(name, QString::fromLatin1(kind.layer)), name);
}
