#pragma once

#include "plugin_bindings.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class App;

/// The module's side of the runner's engine embedding: started from the runner's project, it
/// runs the guarded start, gives the runner one root widget (the view) that the app's main window
/// fills, tells it when the first frame of the first page is drawn, and releases everything
/// again while the runner's window still exists.
class AppEngine : public QObject {
    Q_OBJECT
public:
    struct Project {
        QString assetsPath;
        QString modulePath;
        QString entrypoint;
        QStringList arguments;
    };

    /// Before the application object: the web engine's attributes, the entry's time mark.
    static void prepareProcess();

    explicit AppEngine(Project project);
    ~AppEngine() override;

    /// Logging, hooks, fonts and the arguments; hands deep links to an instance already running.
    /// Needs the application object.
    void start();
    /// `start` gave the links to a running instance: there is nothing to show.
    bool handedOver() const { return m_handedOver; }
    const Project &project() const { return m_project; }

    /// The root widget at `size`; the app's window fills it once the services are up.
    QWidget *createView(QSize size);
    QWidget *view() const { return m_view; }

    /// Called once, after the next frame with the first page is drawn.
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();

    PluginBindings &plugins() { return m_plugins; }

    /// From inside a catch block: reports the exception in flight to the guarded zone.
    static void reportHandlerException(const char *where) noexcept;

private:
    void startUi();
    void scheduleFrame();
    void completeFrame();

    Project m_project;
    PluginBindings m_plugins;
    std::unique_ptr<App> m_root;
    QPointer<QWidget> m_view;
    std::function<void()> m_frameCallback;
    bool m_started = false;
    bool m_handedOver = false;
    bool m_redrawRequested = false;
    bool m_frameQueued = false;
    bool m_uiStarted = false;
};
