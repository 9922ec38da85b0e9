#pragma once

/// The wiring that the lower floors cannot do themselves: the hooks and registries they expose are
/// filled here with the services and features above them. Runs once the application object exists
/// and before Global::init; the test programs run it too.
class AppStartup {
public:
    AppStartup() = delete;

    /// Idempotent.
    static void installHooks();
    /// Ends the process-wide network clients. Runs after the services have closed and before the
    /// application object goes: Qt runs each client's requests on a thread of its own, and that
    /// thread must not outlive the application object.
    static void releaseNetwork();

private:
    static void _installHttpClientHooks();
    static void _installWidgetKit();
    static void _installKitLinkPages();
    static void _installFeatureHooks();
    static void _installWordCards();
    static void _registerFeatureSteps();
    static void _registerSessionHandoffs();
};
