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

/// What a knowledge or test run shows in its body.
struct RunParts {
    double progress = 0;
    QColor barColour;
    QString barName;
    QWidget *content = nullptr;
    QWidget *bottom = nullptr;
    /// The list beside the run on large screens; called only there.
    std::function<QWidget *()> sideList;
};
/// Fills `body` with a run: its progress bar over the scrolling content and the bottom bar, both
/// capped to the column width, with the side list to their left on large screens.
void showRun(class QVBoxLayout *body, const QuestLayout &layout, const RunParts &parts);
/// Fills `body` with the centred text shown when a run has nothing to show.
void showEmptyRun(class QVBoxLayout *body, const QString &text, const QString &objectName, bool dark);

} // namespace questviews
