#pragma once

#include "engine_embedding.h"

#include <QApplication>

/// The process's application object; its loop is the message loop. An exception escaping an
/// event handler (a fault: handlers must not throw) is handed to the engine's report instead of
/// unwinding through the loop.
class RunnerApplication : public QApplication {
    Q_OBJECT
public:
    RunnerApplication(int &argc, char **argv, const ZorvikEngineTable *table);

    bool notify(QObject *receiver, QEvent *event) override;

    /// Until `endStartGuard`: a fatal message of Qt's start (no display, no platform plug-in)
    /// ends the process with exit code 1 instead of an abort. Call before constructing.
    static void beginStartGuard();
    static void endStartGuard();

private:
    const ZorvikEngineTable *m_table;
};
