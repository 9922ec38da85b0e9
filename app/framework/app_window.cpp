#include "framework/app_window.h"

#include "framework/back_guard.h"

#include "framework/log_sink.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"

#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QStackedWidget>

namespace fw {

namespace {
// Every window alive, oldest first: the oldest is the main one, and when it goes (a test
// replacing its window) the next oldest takes over.
QList<AppWindow *> &liveWindows()
{
    // Never destroyed: a window that outlives the statics must still be able to leave the list.
    static auto *windows = new QList<AppWindow *>;
    return *windows;
}

QHash<const QObject *, BackGuard> &backGuards()
{
    static QHash<const QObject *, BackGuard> guards;
    return guards;
}
} // namespace

void setBackGuard(QWidget *page, BackGuard guard)
{
    if (!page)
        return;
    auto &guards = backGuards();
    const bool known = guards.contains(page);
    if (!guard) {
        guards.remove(page);
        return;
    }
    guards.insert(page, std::move(guard));
    // Skipped when a guard is merely replaced, since the connection is already there. The entry
    // must go with the page because the key is a bare address, which a later page could be given
    // again.
    if (!known)
        QObject::connect(page, &QObject::destroyed, [page] { backGuards().remove(page); });
}

bool hasBackGuard(const QWidget *page)
{
    return page && backGuards().contains(page);
}

bool runBackGuard(QWidget *page)
{
    const auto found = backGuards().constFind(page);
    if (!page || found == backGuards().constEnd())
        return false;
    const BackGuard run = found.value(); // the guard may replace or remove itself
    run();
    return true;
}

AppWindow::AppWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Zorvik"));
    resize(1280, 720);
    // Created bottom to top: siblings stack in creation order.
    m_routeHost = new QStackedWidget(this);
    m_effects = new QWidget(this);
    // This layer covers the whole window above the pages, so without the attribute it would take
    // their clicks.
    m_effects->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_modal = new ModalLayer(this);
    m_toasts = new ToastLayer(this);
    layoutLayers();
    installEventFilter(this);
    liveWindows().append(this);
}

AppWindow::~AppWindow()
{
    liveWindows().removeAll(this);
    // The host is a child and dies with the window, so the navigator must let go of it first. A
    // navigator already moved to another host is left alone.
    if (m_navigator && m_navigator->host() == m_routeHost)
        m_navigator->setHost(nullptr);
}

AppWindow *AppWindow::current()
{
    return liveWindows().isEmpty() ? nullptr : liveWindows().first();
}

Navigator *AppWindow::navigator() const
{
    return m_navigator;
}

void AppWindow::attachNavigator(Navigator *navigator)
{
    m_navigator = navigator;
    if (navigator)
        navigator->setHost(m_routeHost);
}

void AppWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

// Placed by hand, never by a layout: a layout would raise the window's minimum to the tallest
// page's, and Qt grows a window to its minimum. A page taller than the window scrolls or is cut.
void AppWindow::layoutLayers()
{
    // The layers are in no layout, so they fill the window only because this runs at construction
    // and on every resize.
    for (QWidget *layer : { static_cast<QWidget *>(m_routeHost), m_effects, static_cast<QWidget *>(m_modal),
             static_cast<QWidget *>(m_toasts) })
        layer->setGeometry(rect());
}

bool AppWindow::isBackInput(QEvent *event) const
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt can flag arrow keys as keypad keys; with the flag left in, Alt+Left would fail the
        // exact comparison below.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        return (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
            || (key->key() == Qt::Key_Left && modifiers == Qt::AltModifier);
    }
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    return false;
}

bool AppWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || !isBackInput(event))
        return QWidget::eventFilter(watched, event);
    event->accept();
    try {
        // Without a navigator the input is still consumed, though no page changes.
        if (m_modal->handleBack() || !m_navigator)
            return true;
        if (!runBackGuard(m_navigator->currentPage()))
            m_navigator->back();
    } catch (...) {
        // An exception must not travel through Qt's event delivery, so it ends here and the input
        // counts as handled.
        toolkitLog(QStringLiteral("BACK INPUT FAILED"), true);
    }
    return true;
}

} // namespace fw
