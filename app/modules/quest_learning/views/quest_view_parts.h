#pragma once

#include "design/icon_name.h"
#include "modules/quest_learning/views/quest_layout.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QuestLearningController;
class QScrollArea;

namespace questviews {

/// The app's dark mode when the view is built.
bool isDark();
/// A frameless, transparent scroll area around `content`, opening at its top.
QScrollArea *scroller(QWidget *content);
/// `content` centred in a row, at most `maxWidth` wide.
QWidget *capped(QWidget *content, int maxWidth);
/// A round speaker that speaks `text` through the controller, inert while it is playing.
QWidget *speaker(QuestLearningController *controller, const QString &text, int size, QList<QColor> gradient,
                 QColor iconColour, const QString &objectName);
/// Leaves the level page (back to the map).
void leavePage();
/// The exit confirmation of the knowledge and test views.
void confirmExit(const QString &message);
/// Deletes every item of `layout` and its widgets.
void clearLayout(class QLayout *layout);

} // namespace questviews
