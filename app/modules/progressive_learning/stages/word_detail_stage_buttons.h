#pragma once

#include "design/icon_name.h"
#include "modules/progressive_learning/models/progressive_learning_word.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class ProgressiveLearningController;

/// The compact choice bar of the narrow word-detail layout: "斩词", "不认识", "模糊", "认识"
/// sharing the row 2 : 2 : 2 : 3.
class WordDetailStageButtons {
public:
    static QWidget *buildInlineChoiceButtons(ProgressiveLearningController &controller);
    /// Whether the slash buttons act: not on a completed run, not without groups.
    static bool slashEnabled(const ProgressiveLearningController &controller);
    /// Rates `shown`, the word the buttons were built for: a click that lands after the screen
    /// moved on (the second of a double click) rates nothing more.
    static void rate(ProgressiveLearningController &controller, int choice, const ProgressiveWordPtr &shown);

private:
    static QWidget *_buildCompactChoiceButton(QColor colour, int share, IconName icon, std::function<void()> onTap,
        const QString &label, bool isDisabled = false, bool isPrimary = false);
};
