#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace fw {
class AppWindow;
struct Routing;
} // namespace fw

/// The root application object: the main window with the route table, the first route, the
/// unknown-route page, the interface language, light/dark styling and the text scale of every page.
/// `main` creates it once the services are registered and calls `start`.
class App : public QObject {
    Q_OBJECT
public:
    static constexpr const char *title = "Zorvik";

    explicit App(QObject *parent = nullptr);
    ~App() override;

    /// Registers the run-long services, sets the language, shows the window and opens "/splash".
    /// With a `host` the window is its child and fills it (the runner's window holds it); without
    /// one it is a top-level window of its own. Later calls do nothing.
    void start(QWidget *host = nullptr);
    /// Null before `start`.
    fw::AppWindow *window() const;

    /// The locale to start with: the preference "locale" ("en" or "cn"), else `defaultLanguage`.
    /// A value of the wrong kind is logged and counts as absent.
    static QLocale getLanguage();
    /// The UI language when the learner picked none (or the choice cannot be read): Chinese.
    static QLocale defaultLanguage();

protected:
    /// A press on a spot that takes no focus ends the editing of the focused field.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerInitialBindings();
    void applyTheme();
    void applyTextScale();
    void onRouting(const fw::Routing &routing);

    std::unique_ptr<fw::AppWindow> m_window;
    bool m_started = false;
};
