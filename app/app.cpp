/*
 * Brings up the main window and then keeps it in step with theme, text scale and navigation.
 * `start` works in a fixed order: services and language, then the window, then the route table and
 * callbacks, then the first route; cleanup and preloading wait until the first frame has been
 * shown. After that, work arrives through callbacks for theme, text scale and routing, and through
 * an event filter on the whole application. `m_started` makes `start` a one-time step and tells
 * the destructor whether there is anything to detach.
 */
#include "app.h"

#include "design/slim_scroll_bar_style.h"

#include "app_pages.h"
#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "framework/navigator.h"
#include "framework/route_scopes.h"
#include "global/services/announcement_service.h"
#include "global/services/data_service.h"
#include "global/services/deep_link_hook.h"
#include "global/services/deep_link_service.h"
#include "global/services/learning_tips_service.h"
#include "modules/epub_reader/services/epub_import_service.h"
#include "modules/grammar/services/grammar_course_repository.h"
#include "modules/handwriting/handwriting_export.h"
#include "modules/quest_learning/services/quest_level_repository.h"
#include "translations/translations.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/keyboard_focus_ring.h"
#include "widgets/share_poster/share_poster_service.h"
#include "widgets/wheel_focus_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

const QString appTag = QStringLiteral("App");
const QString localeKey = QStringLiteral("locale");
constexpr QSize defaultWindowSize(1280, 720);

// A line edit or spin box counts even when it is read-only. The two multi-line editors count only
// while editable, so a read-only one used to show selectable text is not treated as being edited.
bool isTextField(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return !edit->isReadOnly();
    return false;
}

/// Whether a press on `target` would give it (or a parent up to the window) the focus.
bool takesFocus(QWidget *target)
{
    for (QWidget *w = target; w && !w->isWindow(); w = w->parentWidget()) {
        // `ClickFocus` is a single bit that `StrongFocus` and `WheelFocus` also contain, so the
        // mask accepts all three, while a widget with only `TabFocus` does not match.
        if (w->focusPolicy() & Qt::ClickFocus)
            return true;
        if (w->focusProxy())
            return true;
    }
    return false;
}

} // namespace

App::App(QObject *parent) : QObject(parent)
{
}

App::~App()
{
    // The navigator and the application object can outlive this object, so both must let go of it,
    // but only if `start` attached it. `qApp` is null once the application object is gone.
    if (m_started) {
        fw::Navigator::instance().setRoutingCallback({});
        if (qApp)
            qApp->removeEventFilter(this);
    }
    // Goes last, so no routing callback or filtered event reaches this object while the window is
    // being torn down.
    m_window.reset();
}

fw::AppWindow *App::window() const
{
    return m_window.get();
}

QLocale App::defaultLanguage()
{
    // The learners read Chinese: the system's locale does not choose the UI language.
    return QLocale(QLocale::Chinese, QLocale::China);
}

QLocale App::getLanguage()
{
    auto *sp = fw::Container::instance().tryFind<SpService>();
    if (!sp || !sp->isInitialized()) {
        LogUtils::printLog(appTag, QStringLiteral("偏好设置不可用，使用系统语言"), {}, LogLevel::warn);
        return defaultLanguage();
    }
    QString stored;
    // `start` calls this before there is a window and has no handler of its own, so a failed read
    // must end here as the default language.
    try {
        stored = sp->getString(localeKey);
    } catch (const std::exception &e) {
        LogUtils::printLog(
            appTag, QStringLiteral("语言设置无效，使用系统语言: ") + QString::fromUtf8(e.what()), {}, LogLevel::warn);
        return defaultLanguage();
    }
    // The match is exact: "en" gives English and "cn" Chinese, while "EN" or "zh" is logged and
    // gives the default. An empty value means no choice was made and gives the default without a
    // log line.
    if (stored == QLatin1String("en"))
        return QLocale(QLocale::English);
    if (stored == QLatin1String("cn"))
        return QLocale(QLocale::Chinese, QLocale::China);
    if (!stored.isEmpty())
        LogUtils::printLog(appTag, QStringLiteral("未知的语言设置，使用系统语言: ") + stored, {}, LogLevel::warn);
    return defaultLanguage();
}

void App::start(QWidget *host)
{
    if (m_started)
        return;
    m_started = true;

    registerInitialBindings();
    // The language and the three installs below come before the window and its first page, so the
    // widgets are built with them already in place.
    Translations::updateLocale(getLanguage());
    SlimScrollBarStyle::install();
    WheelFocusGuard::install();
    KeyboardFocusRing::install();

    m_window = std::make_unique<fw::AppWindow>(host);
    if (host) {
        m_window->setGeometry(host->rect());
    } else {
        m_window->setWindowTitle(QString::fromLatin1(title));
        m_window->resize(defaultWindowSize);
    }

    fw::Navigator &navigator = fw::Navigator::instance();
    m_window->attachNavigator(&navigator);
    fw::bindContainerToNavigator(fw::Container::instance(), navigator);
    navigator.setRoutes(AppPages::pages() + AppPages::developerPages());
    navigator.setUnknownRoute(AppPages::unknownRoute());
    // The navigator keeps the callback after `start` returns. The guarded pointer turns null when
    // this object is destroyed, and the callback then does nothing.
    QPointer<App> self(this);
    DeepLinkService::installHook();
    navigator.setRoutingCallback([self](const fw::Routing &routing) {
        if (self)
            self->onRouting(routing);
    });

    // Needs the window created above, because it reads and writes its palette. This call sets the
    // first colours; the subscriptions below deal with later changes.
    applyTheme();
    ThemeWatch::onThemeChanged(this, [this] { applyTheme(); });
    ThemeWatch::onTextScaleChanged(this, [this] { applyTextScale(); });
    qApp->installEventFilter(this);

    fw::fireAndForget(navigator.offAllNamed(Routes::splash), QStringLiteral("App.start"));
    m_window->show();
    // Posters shared in earlier runs are no longer read by anyone; this run's stay until the next.
    // So are the handwriting pictures. None of these is on the first page: they go once it is shown.
    fw::FirstFrame::after(this, [this] {
        fw::microtask(this, [] { SharePosterService::removeStalePosterFiles(); });
        fw::microtask(this, [] { HandwritingExport::removeStaleFiles(); });
        // An import a crash cut short left its copy and cover named by no book.
        fw::microtask(this, [] {
            fw::fireAndForget(EpubImportService::removeLeftovers(), QStringLiteral("App.removeImportLeftovers"));
        });
        // The quest levels and the grammar course are parsed on a worker before a page needs them.
        fw::microtask(
            this, [] { fw::fireAndForget(QuestLevelRepository::preload(), QStringLiteral("App.preloadQuestLevels")); });
        fw::microtask(this,
            [] { fw::fireAndForget(GrammarCourseRepository::preload(), QStringLiteral("App.preloadGrammarCourse")); });
    });
}

void App::registerInitialBindings()
{
    fw::Container::ScopedNoRoute processWide;
    fw::Container::instance().putOrFind<DataService>([] { return std::make_unique<DataService>(); });
    fw::Container::instance().putOrFind<LearningTipsService>([] { return std::make_unique<LearningTipsService>(); });
    fw::Container::instance().putOrFind<AnnouncementService>([] { return std::make_unique<AnnouncementService>(); });
}

void App::applyTheme()
{
    // Pages paint their own backgrounds; the window colour only shows between transitions.
    QPalette pal = m_window->palette();
    pal.setColor(QPalette::Window, DesignTokens::pageBackground(DesignTokens::isDark()));
    m_window->setPalette(pal);
    // Qt does not paint a child widget's background from its palette unless this is on, and with a
    // `host` the window is a child.
    m_window->setAutoFillBackground(true);
}

void App::applyTextScale()
{
    // Fixed pixel sizes were re-read by their widgets; every page, dialog and toast lays its text
    // out again now.
    const auto children = m_window->findChildren<QWidget *>();
    // `updateGeometry` tells the parent layout that a size hint may have changed, and `invalidate`
    // drops the sizes a layout has cached. Without both, text could be drawn at the new scale
    // inside the old boxes.
    for (QWidget *w : children) {
        w->updateGeometry();
        if (QLayout *layout = w->layout())
            layout->invalidate();
    }
    m_window->update();
}

void App::onRouting(const fw::Routing &routing)
{
    const QString route = routing.current;
    if (!DeepLinkHook::isDeepLink(route))
        return;
    LogUtils::printLog(appTag, QStringLiteral("检测到深度链接路由: ") + route);
    // Deferred so that the handler does not run inside the navigator's own callback; `route` is
    // captured by value because `routing` is only borrowed.
    fw::microtask(this, [route] {
        auto handler = DeepLinkHook::handler();
        if (!handler)
            return;
        // Its own secondary tag: the detection line just before would throttle it away.
        auto handle = [](std::function<QCoro::Task<>(QString)> h, QString link) -> QCoro::Task<> {
            // The handler and link are parameters, which are copied into the coroutine's frame.
            // Captures would vanish with the lambda when the microtask ends, while the coroutine
            // may still be suspended here.
            try {
                co_await h(link);
            } catch (const std::exception &e) {
                LogUtils::printLog(QStringLiteral("App"),
                    QStringLiteral("处理深度链接失败: ") + QString::fromUtf8(e.what()), QStringLiteral("deepLink"),
                    LogLevel::error);
            }
        };
        fw::fireAndForget(handle(handler, route), QStringLiteral("App.deepLink"));
    });
}

bool App::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !m_window)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != m_window.get())
        return false;
    QWidget *focused = QApplication::focusWidget();
    // A press inside the field must not end its editing. The ancestor test covers child widgets,
    // such as the viewport of a multi-line editor, which receives the press in place of the
    // editor.
    if (!focused || !isTextField(focused) || focused == target || focused->isAncestorOf(target))
        return false;
    // Where the target does take focus, Qt moves it as part of this press. The filter returns
    // false on every path, so the press still reaches its target.
    if (!takesFocus(target))
        focused->clearFocus();
    return false;
}
