#pragma once

#include <QPixmap>
#include <QWidget>

namespace fw {

/// What `widget` shows, as QWidget::grab gives it, without the trap grab sets: to lay out a
/// widget that has not been shown, Qt delivers its pending resizes with updates switched off, and
/// whatever a resize handler builds then (a layout for the new width) keeps updates off for good,
/// so it never paints. Every picture the app takes of a widget comes through here.
QPixmap grabPicture(QWidget *widget);

/// Switches updates on again below `root` wherever Qt left them off behind a parent that paints.
void restoreStrandedUpdates(QWidget *root);

} // namespace fw
