#include "utils/screen_utils.h"

#include "framework/navigator.h" // before app_window.h, whose QPointer<Navigator> needs the full type
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/clock_generation.h"

#include <QCoreApplication>
#include <QEvent>

ScreenUtils &ScreenUtils::instance()
{
    // Lives for the process, owned by the application object once there is one.
    static QPointer<ScreenUtils> single;
    if (!single)
        single = new ScreenUtils({}, QCoreApplication::instance());
    return *single;
}

ScreenUtils::ScreenUtils(std::function<qreal()> widthSource, QObject *parent)
    : QObject(parent), m_widthSource(std::move(widthSource))
{
    classify();
    m_orientations = isLargeScreen() ? Qt::PortraitOrientation | Qt::InvertedPortraitOrientation |
                                           Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation
                                     : Qt::PortraitOrientation | Qt::InvertedPortraitOrientation;
}

qreal ScreenUtils::currentWidth() const
{
    if (m_widthSource)
        return m_widthSource();
    // The window, never the screen: the offscreen platform reports an 800-wide screen.
    if (const fw::AppWindow *window = fw::AppWindow::current())
        return window->width();
    return defaultWidth;
}

void ScreenUtils::classify()
{
    const qreal width = currentWidth();
    isMobile.set(width < tabletMinWidth);
    isTablet.set(width >= tabletMinWidth && width < desktopMinWidth);
    isDesktop.set(width >= desktopMinWidth);
}

void ScreenUtils::applyOrientationRule()
{
    m_orientations = isLargeScreen() ? Qt::PortraitOrientation | Qt::InvertedPortraitOrientation |
                                           Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation
                                     : Qt::PortraitOrientation | Qt::InvertedPortraitOrientation;
    Q_EMIT orientationsApplied(m_orientations);
}

void ScreenUtils::initScreenSize()
{
    applyOrientationRule();
    if (m_observing)
        return;
    m_observing = true;
    // Resizes of the main window, whichever window that is when they happen.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool ScreenUtils::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == fw::AppWindow::current()) {
        try {
            didChangeMetrics();
        } catch (...) {
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScreenUtils::didChangeMetrics()
{
    const qint64 now = fw::Clock::instance().nowMs();
    const quint64 clock = fw::clockGeneration();
    // A stamp taken under another clock says nothing about this one's time.
    if (m_lastChangeMs && m_lastChangeClock != clock)
        m_lastChangeMs.reset();
    if (m_lastChangeMs && now - *m_lastChangeMs < metricsSettleMs) {
        // Too soon after the last one: catch up once the window has settled, so the final size
        // of a quick resize is never lost. A catch-up set on a clock since replaced never fires.
        if (m_catchUpClock != clock) {
            m_catchUpClock = clock;
            fw::Clock::instance().singleShot(*m_lastChangeMs + metricsSettleMs - now, this, [this, clock] {
                if (m_catchUpClock != clock)
                    return;
                m_catchUpClock.reset();
                didChangeMetrics();
            });
        }
        return;
    }
    m_lastChangeMs = now;
    m_lastChangeClock = clock;
    const bool wasLarge = isLargeScreen();
    classify();
    if (isLargeScreen() != wasLarge)
        applyOrientationRule();
}
