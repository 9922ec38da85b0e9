#pragma once

#include <QList>

class QWidget;

/// Where the scroll areas under a widget stand, so that a part built again in place (after a
/// theme switch, say) shows what it showed, not its top.
namespace ScrollPlaces {

/// The vertical positions of the scroll areas under `root`, in the order they were made.
QList<int> of(const QWidget *root);
/// Puts the scroll areas under `root` at `places`, each as soon as its content is tall enough:
/// a part just built has no height yet. The learner's own scrolling ends the wait.
void restore(QWidget *root, const QList<int> &places);

} // namespace ScrollPlaces
