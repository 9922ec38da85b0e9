// velmora: the desktop runner. Owns the process: the application object and its loop, the main
// window and the plug-in registration; the application module data/app.so beside this program
// is reached only through its engine table.
#include "app_host_window.h"
#include "engine_module.h"
#include "geometry_print.h"
#include "project.h"
#include "runner_application.h"
#include "startup_phases.h"
#include "termination_signals.h"
#include "title_bar_theme.h"

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    StartupPhases::mark("main");
    Project project = Project::inFolder(ProgramFolder());
    project.arguments = CollectArguments(argc, argv);

    const EngineModule module = EngineModule::load(project.modulePath);
    StartupPhases::mark("module");
    if (!module.table) {
        std::fprintf(stderr, "%s\n", module.error.c_str());
        return 1;
    }
    module.table->prepare_process();

    // Qt takes its own options out of the array it is given; the engine has its copy already.
    std::vector<char *> qtArgv(argv, argv + argc);
    qtArgv.push_back(nullptr);
    int qtArgc = argc;
    RunnerApplication::beginStartGuard();
    RunnerApplication app(qtArgc, qtArgv.data(), module.table);
    RunnerApplication::endStartGuard();
    StartupPhases::mark("application");
    // The main window's own close ends the loop, after its content is released.
    RunnerApplication::setQuitOnLastWindowClosed(false);

    PortalColorScheme scheme;
    TitleBarTheme theme(&scheme, std::make_unique<X11ThemeHint>());
    AppHostWindow window(module.table, std::move(project));
    window.setTitleBarTheme(&theme);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &window, [&window] { window.RequestClose(); });

    if (!window.Open(QStringLiteral("velmora"), QPoint(10, 10), QSize(1280, 720))) {
        const bool handedOver = window.handedOver();
        window.Teardown();
        if (!handedOver)
            std::fprintf(stderr, "velmora: the main window cannot be opened (the engine gave no view)\n");
        return handedOver ? 0 : 1;
    }
    window.SetQuitWhenClosed(true);
    GeometryPrint::fromEnvironment(&window);
    const int code = RunnerApplication::exec();
    window.Teardown();
    return code;
}
