#pragma once

#include "design/icon_name.h"
#include "modules/study_plan/sheet_panel.h"
#include "modules/walkman/models/walkman_config.h"

#include <QList>
#include <QPointer>

class QLabel;
class QSlider;
class SettingsSwitch;
class WalkmanController;

/// "播放设置": three sliders and four switches over the walkman's settings. Every change hands a
/// changed copy of the current record to the controller at once; there is nothing to apply.
class WalkmanSettingsBottomSheet : public SheetPanel {
    Q_OBJECT
public:
    explicit WalkmanSettingsBottomSheet(QWidget *parent = nullptr);

    /// The speed with one decimal, ties up, and "x": 0.75 → "0.8x".
    static QString speedText(double speed);

    QSlider *repeatSlider() const { return m_repeat; }
    QSlider *speedSlider() const { return m_speed; }
    QSlider *intervalSlider() const { return m_interval; }
    /// autoPlayNext, spellLettersEnabled, skipExamples, onlyPlayWord, in screen order.
    QList<SettingsSwitch *> switches() const { return m_switches; }
    QStringList shownValues() const;
    void restoreDefaults();

    /// Shows the sheet over the current window (85 % of its height); does not wait for it.
    static void open();

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *_buildHeader();
    QWidget *_buildSlider(IconName icon, const QString &title, const QString &description, QSlider **slider,
        QLabel **value, int min, int max);
    QWidget *_buildSwitch(IconName icon, const QString &title, const QString &description, int index);
    QWidget *_buildFooter();
    void _refresh();
    void _change(WalkmanConfig::Changes changes);

    QPointer<WalkmanController> m_controller;
    bool m_dark;
    bool m_tablet;
    bool m_refreshing = false;
    QSlider *m_repeat = nullptr;
    QSlider *m_speed = nullptr;
    QSlider *m_interval = nullptr;
    QLabel *m_repeatValue = nullptr;
    QLabel *m_speedValue = nullptr;
    QLabel *m_intervalValue = nullptr;
    QList<SettingsSwitch *> m_switches;
    QList<QWidget *> m_switchIcons;
};
