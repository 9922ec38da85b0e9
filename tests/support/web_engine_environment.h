#pragma once

// The engine needs its environment before QApplication exists, and the shared test main creates
// the application object first thing: including this header in one source file of a test
// executable prepares it from a global object, which runs before main.
#include "framework/platform/web_view.h"

#include <QtGlobal>

namespace testsupport {

struct WebEngineEnvironment {
    WebEngineEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        fw::prepareWebEngineEnvironment();
    }
};

inline const WebEngineEnvironment webEngineEnvironment;

} // namespace testsupport
