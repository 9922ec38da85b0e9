/*
 * Builds the home screen: one stack of tab pages plus a sidebar and a bottom bar in the same body,
 * of which the page's width shows one at a time. A tap on either goes to the controller, and the
 * index observed there comes back through selectTab, so the stack and both bars change together.
 * Resize and show events place the parts again. The current window is watched through an event
 * filter, which hands back input to the controller while this page is on top.
 */
#include "modules/home/home_page.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/first_paint.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/font_file_pages.h"
#include "framework/platform/module_pages.h"
#include "global/services/network_monitor_service.h"
#include "modules/dictionary/dictionary_page.h"
#include "modules/feeds/feeds_page.h"
#include "modules/home/home_controller.h"
#include "modules/home/views/home_bottom_bar.h"
#include "modules/home/views/home_sidebar.h"
#include "modules/home/views/home_tab_items.h"
#include "modules/mine/mine_page.h"
#include "modules/reading/reading_page.h"
#include "modules/vocabulary/vocabulary_page.h"
#include "routes/feature_placeholder_page.h"
#include "utils/log_utils.h"
#include "widgets/app_background.h"
#include "widgets/network_status_floating_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

HomePage::HomePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePage"));
    m_controller = fw::Container::instance().tryFind<HomeController>();
    if (!m_controller)
        LogUtils::printLog(QStringLiteral("HomePage"), QStringLiteral("HomeController 未注册"), {}, LogLevel::warn);

    m_body = new QWidget;
    m_tabs = new QStackedWidget(m_body);
    buildTabs();
    // Both bars share this callback. With a controller the tap only asks for a tab, and the stack
    // follows through the observer set up below; without one the tab is switched directly, so the
    // page stays usable.
    auto select = [this](int index) {
        if (m_controller)
            m_controller->changeTabIndex(index);
        else
            selectTab(index);
    };
    m_sidebar = new HomeSidebar(select, m_body);
    m_bottomBar = new HomeBottomBar(select, m_body);
    // The button exists only when the service is registered, so m_networkButton may stay null and
    // placeParts has to test it.
    if (auto *network = fw::Container::instance().tryFind<NetworkMonitorService>())
        m_networkButton = new NetworkStatusFloatingButton(network, m_body);

    auto *layout = new QVBoxLayout(this);
    // Zero margins matter because placeParts positions the body's children with the page's own
    // width and height.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(m_body));

    // Once the home is on the screen, the font files' pages the start read in go back, and again
    // whenever its late texts have read more in; so do the pages of the module's code and data that
    // the start and the work left for after the first frame ran and read.
    fw::afterFirstPaint(this, [this] {
        fw::FontFilePages::release();
        fw::ModulePages::release();
        fw::FontFilePages::releaseWhenStill(this);
        fw::ModulePages::releaseWhenStill(this, 100, 300);
    });

    // The controller may already hold a tab and a visible bar when the page is built, so both
    // values are applied here before later changes are observed. This has to follow the creation
    // of the stack and both bars, which selectTab uses without null checks.
    if (m_controller) {
        selectTab(m_controller->currentTabIndex.value());
        fw::ever(m_controller->currentTabIndex, this, [this](const int &index) { selectTab(index); });
        if (m_controller->isBottomBarVisible.value())
            m_bottomBar->enter();
        fw::ever(m_controller->isBottomBarVisible, this, [this](const bool &visible) {
            if (visible)
                m_bottomBar->enter();
        });
    }
}

HomePage::~HomePage()
{
    // The pointer is a QPointer, so it is null if the window was destroyed before the page.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void HomePage::buildTabs()
{
    // The order of insertion is the tab index, so it must match homeTabItems. With five items the
    // loop fills indexes 1 to 3, between the feeds page at 0 and MinePage at 4.
    const auto &items = homeTabItems();
    m_tabs->addWidget(new FeedsPage);
    // Tabs whose features are not built yet show their coming-soon page.
    for (int i = 1; i < items.size() - 1; ++i) {
        if (i == 1)
            m_tabs->addWidget(new ReadingPage);
        else if (i == 2)
            m_tabs->addWidget(new VocabularyPage);
        else if (i == 3)
            m_tabs->addWidget(new DictionaryPage);
        else
            m_tabs->addWidget(new FeaturePlaceholderPage(items[i].label));
    }
    m_tabs->addWidget(new MinePage);
}

QWidget *HomePage::tabPage(int index) const
{
    return m_tabs->widget(index);
}

void HomePage::selectTab(int index)
{
    // Rejecting a bad index before anything changes keeps the stack and both bars on the same tab.
    if (index < 0 || index >= m_tabs->count())
        return;
    m_tabs->setCurrentIndex(index);
    m_bottomBar->setCurrentIndex(index);
    m_sidebar->setCurrentIndex(index);
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void HomePage::placeParts()
{
    const int w = width();
    const int h = height();
    const bool wide = w >= sidebarMinWidth;
    m_sidebar->setVisible(wide);
    // Expansion is set before the width is read below, because it changes the sidebar's fixed
    // width and thus where the tabs begin.
    m_sidebar->setExpanded(w >= expandedSidebarMinWidth);
    m_bottomBar->setVisible(!wide);
    int left = 0;
    if (wide) {
        m_sidebar->setGeometry(0, 0, m_sidebar->width(), h);
        left = m_sidebar->width();
    }
    // The tab content runs under the floating bottom bar; the tabs leave room for it themselves.
    m_tabs->setGeometry(left, 0, w - left, h);
    if (!wide) {
        // The bar overlaps the bottom of the tabs, which keep the full height, so it has to be
        // raised above them. The network button is raised after it and ends up on top.
        m_bottomBar->setGeometry(0, h - HomeBottomBar::barHeight, w, HomeBottomBar::barHeight);
        m_bottomBar->raise();
    }
    if (m_networkButton)
        m_networkButton->raise();
}

void HomePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeParts();
    fw::AppWindow *window = fw::AppWindow::current();
    // The page can be shown many times; the filter is installed once per window and moved if the
    // current window has changed.
    if (window && window != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        window->installEventFilter(this);
    }
}

bool HomePage::isBackInput(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys can carry the keypad modifier on some platforms. It is masked out so that
        // Alt+Left still equals AltModifier exactly, while Ctrl+Alt+Left does not match.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        return (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) ||
               (key->key() == Qt::Key_Left && modifiers == Qt::AltModifier);
    }
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    return false;
}

bool HomePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_watchedWindow || !isBackInput(event))
        return QWidget::eventFilter(watched, event);
    auto *window = qobject_cast<fw::AppWindow *>(m_watchedWindow.data());
    // An open modal or another page on top keeps its own back handling: the event then passes on
    // unconsumed.
    if (!window || window->modalLayer()->hasOpen() || fw::Navigator::instance().currentPage() != this || !m_controller)
        return QWidget::eventFilter(watched, event);
    event->accept();
    fw::fireAndForget(m_controller->handleBackPress(), QStringLiteral("HomePage.back"));
    // Returning true stops the event here, so the window does not handle the same back input a
    // second time.
    return true;
}
