#pragma once

#include "framework/observable.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <cmath>

class FlashcardController;
class QVBoxLayout;

/// The flashcard deck's loop playback dialog: before a run the word choice, repetitions, speed and
/// "开始"; while it runs what is spoken, the speed (still editable), pause or resume and "停止".
/// "关闭" and a tap outside leave a run playing; a run that ends by itself closes the dialog.
class BrainwashSettingsDialog : public QWidget {
    Q_OBJECT
public:
    struct SpeedPreset {
        QString label;
        double speed;
    };
    static const QList<SpeedPreset> &speedPresets();
    /// A preset is shown selected when the speed is within 0.01 of it.
    static bool presetSelected(double speed, double preset) { return std::abs(speed - preset) < 0.01; }

    explicit BrainwashSettingsDialog(FlashcardController *controller, QWidget *parent = nullptr);
    ~BrainwashSettingsDialog() override;

    /// Shows the dialog on the window's modal layer (a tap outside closes it).
    static QCoro::Task<> present(FlashcardController *controller);

    /// "选择": the chooser, then the choice handed to the controller.
    QCoro::Task<> chooseWords();
    /// "开始": every card when no words were chosen.
    QCoro::Task<> start();
    void setRepeatFromSlider(double value);

private:
    void _rebuild();
    QWidget *_buildSettings();
    QWidget *_buildProgress();

    QPointer<FlashcardController> m_controller;
    QVBoxLayout *m_column = nullptr;
    bool m_starting = false;
    fw::Worker m_watch;
};
