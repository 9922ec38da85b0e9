#pragma once

#include "framework/observable.h"

#include <QWidget>

#include <functional>

class FlashcardController;
class FlashcardLearningBody;

/// The page of "/flashcardLearning": the app bar (title, back, slash, feedback, loop playback) over
/// the body, on the app background. Back requests (Esc, Alt+Left, the mouse back button) leave
/// through the controller, which saves the answers first.
class FlashcardLearningPage : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardLearningPage(QWidget *parent = nullptr);

    FlashcardLearningBody *body() const { return m_body; }
    QWidget *appBar() const { return m_appBar; }

    /// Opens the loop playback settings and returns at once.
    void _showBrainwashSettings();

private:
    QWidget *_buildAppBar();

    FlashcardController &m_controller;
    FlashcardLearningBody *m_body = nullptr;
    QWidget *m_appBar = nullptr;
    fw::Worker m_brainwashWatch;
};
