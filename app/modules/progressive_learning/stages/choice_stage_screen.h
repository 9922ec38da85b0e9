#pragma once

#include "modules/progressive_learning/models/progressive_learning_word.h"
#include "modules/progressive_learning/stages/progressive_stage_screen.h"

#include <QList>
#include <QStringList>

class StageOptionButton;

/// The frame the listening and four-choice screens share: a question card with a hint beside or
/// under it and one option button per option. A new question builds the screen afresh; a choice
/// only moves the buttons to their answered looks (blended) and swaps the hint, so what the
/// learner tapped stays where it was.
class ChoiceStageScreen : public ProgressiveStageScreen {
    Q_OBJECT
public:
    /// What a choice screen asks: the options in display order and the right one.
    struct Question {
        const void *identity = nullptr;
        ProgressiveWordPtr word;
        QStringList options;
        int correctIndex = 0;
    };

    /// The option buttons shown now, in order.
    QList<StageOptionButton *> optionButtons() const { return m_buttons; }

protected:
    ChoiceStageScreen(ProgressiveLearningController &controller, QWidget *parent);
    /// Call once from the subclass constructor: the question rebuilds, the selection updates in place.
    void watchChoice(const fw::ObservableNotifier *question, const fw::ObservableNotifier *selected);

    virtual std::optional<Question> question() const = 0;
    /// The chosen option, -1 while none.
    virtual int selectedIndex() const = 0;
    virtual QWidget *buildQuestionCard(const Question &question, bool isDark) = 0;
    /// The hint for the answered or unanswered question; null shows nothing.
    virtual QWidget *buildHint(bool answered, bool isDark) = 0;
    /// Hands a tap on option `index` to the controller.
    virtual void choose(int index) = 0;

    QWidget *buildContent(bool wide) final;

private:
    void _onSelectionChanged();
    void _setHint(bool answered, bool isDark);
    QWidget *_buildLayout(bool wide, bool isDark, QWidget *card, QWidget *options, QWidget *hint);

    QList<StageOptionButton *> m_buttons;
    const void *m_shownQuestion = nullptr;
    QWidget *m_hintHost = nullptr;
    QWidget *m_hint = nullptr;
};
