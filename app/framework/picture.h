#pragma once

#include <QPixmap>
#include <QWidget>

namespace fw {

/// What `widget` shows, as QWidget::grab gives it, without the trap grab sets: to lay out a
/// widget that has not been shown, Qt delivers its pending resizes with updates switched off, and
/// whatever a resize handler builds then (a layout for the new width) keeps updates off for good,
/// so it never paints. Every picture the app takes of a widget comes through here.
QPixmap grabPicture(QWidget *widget);

/// What `widget` shows on the screen now, copied from its window's backing store: no paint, where
/// grabPicture paints the widget and all it holds again. Null when that copy could be wrong: the
/// widget or its window is not shown, the store is not an image, or something stacked above the
/// widget shows a widget over it (a layer above that paints without a child of its own is not
/// seen). The caller knows whether the widget has been painted since it was shown.
QPixmap shownPicture(QWidget *widget);

/// Switches updates on again below `root` wherever Qt left them off behind a parent that paints.
void restoreStrandedUpdates(QWidget *root);

} // namespace fw
