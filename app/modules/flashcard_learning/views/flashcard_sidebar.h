#pragma once

#include "framework/observable.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class FlashcardController;
class QVBoxLayout;

/// The wide layout's left column: the run's live counts, the gestures, and the entry to loop
/// playback (always through its settings dialog).
class FlashcardSidebar : public QWidget {
    Q_OBJECT
public:
    FlashcardSidebar(
        FlashcardController *controller, std::function<void()> onBrainwashSettings, QWidget *parent = nullptr);

private:
    void _rebuild();
    QWidget *_buildStatistics();
    QWidget *_buildHints();
    QWidget *_buildBrainwash();

    QPointer<FlashcardController> m_controller;
    std::function<void()> m_onBrainwashSettings;
    QVBoxLayout *m_column = nullptr;
    fw::Worker m_watch;
};
