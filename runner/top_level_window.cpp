#include "top_level_window.h"

#include "title_bar_theme.h"
#include "window_geometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

namespace {

/// On X11, puts the native window exactly at `pixels`: Qt's own units go back to device pixels
/// rounded, which misses a truncated product by one at scales such as 1.25 or 1.75 (10 x 1.25
/// is 12, but Qt can only ask for 11 or 13). Qt reads the new geometry back from the server.
void placeAtDevicePixels(QWidget *window, const QRect &pixels)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // X takes the position as signed 32-bit values carried in unsigned words.
    const uint32_t values[]
        = { uint32_t(pixels.x()), uint32_t(pixels.y()), uint32_t(pixels.width()), uint32_t(pixels.height()) };
    xcb_configure_window(connection, xcb_window_t(window->winId()),
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection);
}

} // namespace

class TopLevelWindow::Surface : public QWidget {
public:
    explicit Surface(TopLevelWindow *owner) : m_owner(owner) { }

protected:
    bool event(QEvent *event) override
    {
        if (m_owner && m_owner->HandleMessage(event))
            return true;
        return QWidget::event(event);
    }

private:
    TopLevelWindow *m_owner;
};

TopLevelWindow::TopLevelWindow() = default;

TopLevelWindow::~TopLevelWindow()
{
    Teardown();
}

double TopLevelWindow::screenDpi(const QScreen *screen)
{
    if (!screen)
        return 96.0;
    return screen->logicalDotsPerInch() * screen->devicePixelRatio();
}

bool TopLevelWindow::Open(const QString &title, QPoint origin, QSize size)
{
    Teardown();

    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> areas;
    for (const QScreen *s : screens)
        areas << s->geometry();
    const int nearest = NearestScreen(areas, origin);
    QScreen *screen = nearest >= 0 ? screens.at(nearest) : QGuiApplication::primaryScreen();
    const QRect pixels = ScaledWindowRect(origin, size, screenDpi(screen));
    // Qt places windows in device-independent units: the pixel rectangle goes back through the
    // screen's own ratio.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QRect geometry
        = QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio).toRect();

    auto window = std::make_unique<Surface>(this);
    window->setWindowTitle(title);
    if (screen)
        window->setScreen(screen);
    window->setGeometry(geometry);
    window->winId(); // the native window exists (hidden) before the theme hint is set on it
    if (!window->windowHandle())
        return false;
    placeAtDevicePixels(window.get(), pixels);
    m_window = std::move(window);
    m_destroyQueued = false;
    if (m_theme)
        m_theme->ApplyTitleBarTheme(m_window.get());
    return OnOpened();
}

bool TopLevelWindow::ShowNormal()
{
    if (!m_window)
        return false;
    const bool wasVisible = m_window->isVisible();
    m_window->showNormal();
    return wasVisible;
}

void TopLevelWindow::Teardown()
{
    OnClosing();
    if (m_window) {
        std::unique_ptr<QWidget> window = std::move(m_window);
        if (m_theme)
            m_theme->forget(window.get());
        window.reset();
    }
}

QRect TopLevelWindow::ClientRect() const
{
    return m_window ? m_window->rect() : QRect();
}

void TopLevelWindow::EmbedView(QWidget *child)
{
    m_content = child;
    if (!child || !m_window)
        return;
    child->setParent(m_window.get());
    child->setGeometry(ClientRect());
    child->show();
    child->setFocus();
}

void TopLevelWindow::SetQuitWhenClosed(bool quitWhenClosed)
{
    m_quitWhenClosed = quitWhenClosed;
}

void TopLevelWindow::RequestClose()
{
    if (!m_window) {
        if (m_quitWhenClosed)
            QCoreApplication::exit(0);
        return;
    }
    // A window that was never shown takes no close event from Qt: end it the same way.
    if (!m_window->isVisible()) {
        QCloseEvent close;
        HandleMessage(&close);
        return;
    }
    m_window->close();
}

void TopLevelWindow::setTitleBarTheme(TitleBarTheme *theme)
{
    m_theme = theme;
}

bool TopLevelWindow::HandleMessage(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        // The window is on its way out: release it once this event is done with it.
        if (!m_destroyQueued) {
            m_destroyQueued = true;
            QMetaObject::invokeMethod(this, &TopLevelWindow::onWindowDestroyed, Qt::QueuedConnection);
        }
        return false;
    case QEvent::Resize:
        if (m_content)
            m_content->setGeometry(ClientRect());
        return false;
    case QEvent::WindowActivate:
        if (m_content)
            m_content->setFocus();
        return false;
    default:
        return false;
    }
}

bool TopLevelWindow::OnOpened()
{
    return true;
}

void TopLevelWindow::OnClosing()
{
}

void TopLevelWindow::onWindowDestroyed()
{
    Teardown();
    if (m_quitWhenClosed)
        QCoreApplication::exit(0);
}
