#pragma once

#include <QAbstractButton>

/// The on/off switch of the settings rows. It shows the value it is given and never moves by
/// itself: a click emits `clicked`, and the row's owner flips the stored value and hands the new
/// one back through `setOn`, so the switch always shows the stored state.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(bool on = false, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    QSize sizeHint() const override { return {46, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on;
};
