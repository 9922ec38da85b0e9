#pragma once

#include "framework/observable.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class FavoriteWordsController;
class QVBoxLayout;

/// The favourites' loop playback dialog: the word choice, repetitions and speed, and while a run
/// is on its progress with pause, resume and stop. Closing it leaves a run playing.
class FavoriteWordsBrainwashDialog : public QWidget {
    Q_OBJECT
public:
    explicit FavoriteWordsBrainwashDialog(FavoriteWordsController *controller, QWidget *parent = nullptr);

    static QCoro::Task<> present(FavoriteWordsController *controller);

    /// The "选择" step: the chooser, then the choice handed to the controller.
    QCoro::Task<> chooseWords();
    QCoro::Task<> start();

private:
    void _rebuild();
    QWidget *_buildSettings();
    QWidget *_buildProgress();

    QPointer<FavoriteWordsController> m_controller;
    QVBoxLayout *m_column = nullptr;
    bool m_starting = false;
    fw::Worker m_watch;
};
