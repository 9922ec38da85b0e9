#pragma once

#include <QObject>

class QWidget;

/// Inside a scrolling page the wheel scrolls the page: a slider, spin box or combo box takes it
/// only while it has the keyboard focus (a click or Tab gives it). Without this, scrolling a long
/// settings page drags every control that passes under the pointer.
class WheelFocusGuard : public QObject {
    Q_OBJECT
public:
    /// Watches every widget of the application; later calls do nothing.
    static void install();

    /// The slider, spin box or combo box that `widget` is or belongs to; null for anything else.
    static QWidget *controlOf(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
