// The engine needs its environment before QApplication exists, and the shared test main creates
// the application object first thing: prepare it from a global object, which runs before main.
#include "framework/platform/web_view.h"

#include <QtGlobal>

namespace {
struct EngineEnvironment {
    EngineEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        fw::prepareWebEngineEnvironment();
    }
};
const EngineEnvironment engineEnvironment;
} // namespace
