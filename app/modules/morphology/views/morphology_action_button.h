#pragma once

#include "design/icon_name.h"

#include <QAbstractButton>
#include <QPointer>

class ProgressSpinner;

/// A filled button of the word-form screens: an icon and a label in white on the primary colour,
/// or a small white loader and the busy label while busy (then disabled).
class MorphologyActionButton : public QAbstractButton {
    Q_OBJECT
public:
    MorphologyActionButton(
        IconName icon, const QString &label, const QString &busyLabel, int height = 44, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    IconName m_icon;
    QString m_label;
    QString m_busyLabel;
    int m_height;
    bool m_busy = false;
    QPointer<ProgressSpinner> m_spinner;
};
