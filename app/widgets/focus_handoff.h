#pragma once

#include <QApplication>
#include <QWidget>

/// Before `going` is hidden or deleted (a view rebuilt), takes the keyboard focus it holds over
/// to `keeper`, which stays. Left alone, Qt hands that focus to the next control in the chain as
/// if Tab had been pressed, and a scroll area around it scrolls to show that control: the page
/// jumps under the learner's pointer.
inline void handFocusOver(QWidget *going, QWidget *keeper)
{
    QWidget *focused = QApplication::focusWidget();
    if (!going || !keeper || !focused || (focused != going && !going->isAncestorOf(focused)))
        return;
    keeper->setFocus(Qt::OtherFocusReason);
}
