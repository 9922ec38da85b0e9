#pragma once

#include "modules/vocabulary/widgets/progressive_stages/progressive_stage_screen.h"

#include <QStringList>

/// The listening stage: a play button that speaks the word, and its look-alike spellings to
/// choose from. The chosen index goes to the controller, which judges and moves on.
class ListeningStage : public ProgressiveStageScreen {
    Q_OBJECT
public:
    explicit ListeningStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);

    /// Speaks `text` in Reroror through the session's speech (the review screen speaks through it too).
    static void _playAudio(const ProgressiveStageScreen &screen, const QString &text);

    /// The two layouts shared with the four-choice screen: wide puts the question and hint left of
    /// a divider and the options in a fixed panel at the right; narrow stacks card, options, hint.
    static QWidget *buildChoiceLayout(
        bool wide, int offeredWidth, bool isDark, QWidget *card, QWidget *options, QWidget *hint);
    /// A column of option buttons for `options` with `selected` (-1: none) and `correct`;
    /// `onChoose` gets the index of a tap while unanswered.
    static QWidget *buildOptionColumn(
        const QStringList &options, int selected, int correct, bool isDark, std::function<void(int)> onChoose);

protected:
    QWidget *buildContent(bool wide) override;
};
