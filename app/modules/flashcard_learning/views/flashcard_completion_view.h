#pragma once

#include "modules/learning_run/completion/learning_completion_data.h"

#include <QWidget>

class FlashcardController;

/// The end of a flashcard run: the shared completion screen with the run's counts, its main
/// button closing the route (the run saved itself when it ended) and "再次学习" or "再次复习"
/// restarting the deck as practice.
class FlashcardCompletionView : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardCompletionView(FlashcardController *controller, QWidget *parent = nullptr);

    /// The record the view shows, built from the controller as it is now.
    static LearningCompletionData completionData(FlashcardController &controller);
};
