#include "startup_timing.h"

#include "framework/first_frame.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <ctime>
#include <unistd.h>

namespace {

QElapsedTimer &entryTimer()
{
    static QElapsedTimer timer;
    return timer;
}

qint64 bootTimeMs()
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return -1;
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

/// Field 22 of /proc/self/stat: the start time in clock ticks since boot.
qint64 processStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name (field 2) may hold spaces and parentheses: count from its last ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    constexpr int startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return -1;
    bool ok = false;
    const qint64 ticks = fields.at(startTimeIndex).toLongLong(&ok);
    const long hz = sysconf(_SC_CLK_TCK);
    if (!ok || hz <= 0)
        return -1;
    return ticks * 1000 / hz;
}

} // namespace

void StartupTiming::markEntry()
{
    if (!entryTimer().isValid())
        entryTimer().start();
}

qint64 StartupTiming::msSinceProcessStart()
{
    const qint64 start = processStartMs();
    const qint64 now = bootTimeMs();
    return start < 0 || now < 0 ? -1 : now - start;
}

qint64 StartupTiming::msSinceEntry()
{
    return entryTimer().isValid() ? entryTimer().elapsed() : -1;
}

void StartupTiming::watchFirstFrame(fw::Navigator &navigator)
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    new StartupTiming(navigator);
}

StartupTiming::StartupTiming(fw::Navigator &navigator) : QObject(&navigator)
{
    if (QWidget *page = navigator.currentPage()) {
        _watchPage(page);
        return;
    }
    connect(&navigator, &fw::Navigator::routeChanged, this, [this, nav = &navigator] {
        if (!m_page && !m_reported)
            _watchPage(nav->currentPage());
    });
}

void StartupTiming::_watchPage(QWidget *page)
{
    if (!page)
        return;
    m_page = page;
    // The page's own area may be covered by opaque children, which then get the paint instead:
    // watch every widget until the first paint inside the page.
    QCoreApplication::instance()->installEventFilter(this);
}

bool StartupTiming::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || m_reported || !m_page || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    if (widget == m_page || m_page->isAncestorOf(widget)) {
        m_reported = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // Measured once the paint in progress has reached the screen.
        QTimer::singleShot(0, this, [this] { _report(); });
    }
    return QObject::eventFilter(watched, event);
}

void StartupTiming::_report()
{
    const qint64 fromProcess = msSinceProcessStart();
    const qint64 fromEntry = msSinceEntry();
    const QString route = m_page ? m_page->metaObject()->className() : QString();
    LogUtils::printLog(QStringLiteral("Startup"),
                       QStringLiteral("首帧耗时: %1 ms（入口起 %2 ms，页面 %3）").arg(fromProcess).arg(fromEntry).arg(route));
    // The first page is on the screen: start-up work that waited for it may run now.
    fw::FirstFrame::shown();
}
