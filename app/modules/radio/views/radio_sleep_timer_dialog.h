#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class RadioSleepTimerService;

/// The sleep-timer sheet: the running timer with its countdown and a cancel button, and six
/// presets that start a new countdown.
class RadioSleepTimerDialog : public QWidget {
    Q_OBJECT
public:
    static inline const QList<int> presets = { 10, 30, 60, 120, 180, 360 };

    explicit RadioSleepTimerDialog(QWidget *parent = nullptr);

    /// Opens the sheet on the main window; the sheet itself, or null without a window.
    static RadioSleepTimerDialog *show();
    using QWidget::show;

    /// The preset tile of `minutes` was tapped: start, close, announce.
    void choosePreset(int minutes);
    void cancelRunningTimer();
    void dismiss();

    QWidget *runningPanel() const { return m_running; }
    QLabel *remainingLabel() const { return m_remaining; }
    QList<QToolButton *> presetTiles() const { return m_tiles; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<RadioSleepTimerService> m_service;
    QWidget *m_running = nullptr;
    QLabel *m_remaining = nullptr;
    QWidget *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QToolButton *> m_tiles;
};
