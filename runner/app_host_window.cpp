#include "app_host_window.h"

#include "plugins.h"
#include "startup_phases.h"

#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

/// Filters the native window's first expose after showing: the frame is on the screen once
/// that event has been handled.
class FirstExposeWatch : public QObject {
public:
    explicit FirstExposeWatch(QWindow *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                // The frame's pixels may still sit in the client's request queue: the window system
                // has drawn them only once it has processed everything sent so far.
                QGuiApplication::sync();
                StartupPhases::noteOtherThreads();
                std::fprintf(stderr, "velmora: first frame shown %lld ms after process start (cpu %lld ms)\n",
                    StartupPhases::msSinceProcessStart(), StartupPhases::cpuMs());
                std::fprintf(stderr, "velmora: start-up phases (ms after process start): %s\n",
                    StartupPhases::summary().c_str());
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

AppHostWindow::AppHostWindow(const ZorvikEngineTable *table, Project project)
    : m_table(table), m_project(std::move(project))
{
}

AppHostWindow::~AppHostWindow()
{
    // Before the base destructor: only this class knows how to release the engine.
    OnClosing();
}

bool AppHostWindow::HandleMessage(QEvent *event)
{
    // The engine's widgets take their own events from Qt; nothing reaches it through here.
    return TopLevelWindow::HandleMessage(event);
}

bool AppHostWindow::OnOpened()
{
    if (!TopLevelWindow::OnOpened())
        return false;
    OnClosing(); // a previous engine goes with its view

    std::vector<const char *> arguments;
    arguments.reserve(m_project.arguments.size());
    for (const std::string &a : m_project.arguments)
        arguments.push_back(a.c_str());
    const ZorvikProject project{ m_project.assetsPath.c_str(),
        m_project.icuDataPath.empty() ? nullptr : m_project.icuDataPath.c_str(), m_project.modulePath.c_str(),
        m_project.entrypoint.c_str(), int(arguments.size()), arguments.data() };
    m_engine = m_table->create_engine(&project);
    StartupPhases::mark("engine");
    if (!m_engine)
        return false;
    if (m_table->handed_over(m_engine)) {
        m_handedOver = true;
        return false;
    }
    const QRect client = ClientRect();
    auto *view = static_cast<QWidget *>(m_table->create_view(m_engine, client.width(), client.height()));
    StartupPhases::mark("view");
    if (!view)
        return false;
    RegisterAllPlugins(m_table, m_engine);
    EmbedView(view);
    m_table->set_next_frame_callback(m_engine, &AppHostWindow::onNextFrame, this);
    m_table->force_redraw(m_engine);
    return true;
}

void AppHostWindow::OnClosing()
{
    if (!m_engine)
        return;
    ZorvikEngine *engine = m_engine;
    m_engine = nullptr;
    m_table->destroy(engine);
}

void AppHostWindow::onNextFrame(void *self)
{
    auto *host = static_cast<AppHostWindow *>(self);
    StartupPhases::mark("drawn");
    StartupPhases::note("ui thread cpu", StartupPhases::threadCpuMs());
    StartupPhases::noteKernelWork();
    if (!host->window())
        return;
    if (!host->m_frameWatched && qEnvironmentVariableIsSet("ZORVIK_STARTUP_TIMING")) {
        host->m_frameWatched = true;
        host->window()->winId();
        if (QWindow *native = host->window()->windowHandle())
            new FirstExposeWatch(native);
    }
    host->ShowNormal();
}
