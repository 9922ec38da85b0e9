#pragma once

#include "engine_embedding.h"
#include "project.h"
#include "top_level_window.h"

/// The main window: hosts the engine's view, registers the plug-ins and shows itself once the
/// engine has drawn its first frame.
class AppHostWindow : public TopLevelWindow {
    Q_OBJECT
public:
    AppHostWindow(const ZorvikEngineTable *table, Project project);
    ~AppHostWindow() override;

    /// The engine gave the arguments to an instance already running; nothing was shown.
    bool handedOver() const { return m_handedOver; }

protected:
    bool HandleMessage(QEvent *event) override;
    bool OnOpened() override;
    void OnClosing() override;

private:
    static void onNextFrame(void *self);

    const ZorvikEngineTable *m_table;
    Project m_project;
    ZorvikEngine *m_engine = nullptr;
    bool m_handedOver = false;
    bool m_frameWatched = false;
};
