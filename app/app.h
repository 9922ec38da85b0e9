#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>

#include <memory>

namespace fw {
class AppWindow;
struct Routing;
}

/// The root application object: the main window with the route table, the first route, the
/// unknown-route page, the interface language, light/dark styling and the text scale of every page.
/// `main` creates it once the services are registered and calls `start`.
class App : public QObject {
    Q_OBJECT
public:
    explicit App(QObject *parent = nullptr);
    ~App() override;

    /// Shows the window and opens "/splash". Registers the run-long services on first call.
    void start();
    fw::AppWindow *window() const;

    /// The locale to start with: the preference "locale" ("en", "cn"), else the system locale.
    static QLocale getLanguage();

private:
    void applyTheme();
    void applyTextScale();
    void onRouting(const fw::Routing &routing);

    std::unique_ptr<fw::AppWindow> m_window;
    bool m_started = false;
};
