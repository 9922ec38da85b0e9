#pragma once

#include "modules/text_check/widgets/text_tool_page.h"
#include "modules/translate/widgets/translate_grammar_card.h"
#include "modules/translate/widgets/translate_input_card.h"
#include "modules/translate/widgets/translate_result_card.h"
#include "widgets/animated_size_box.h"

#include <QPointer>

class TranslateController;

/// The screen of "/translate". Compact windows scroll the input card and the result area over a
/// bottom bar holding the translate button; large ones centre a 5 : 6 row, at most 1400 wide:
/// the input and its button left, the result and its grammar card (or the empty state) right.
/// The page keeps no state: a layout or theme switch rebuilds it from the controller.
class TranslatePage : public TextToolPage {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 1400;
    static constexpr int resultEnterMs = 500;
    static constexpr int resultAreaMs = 350;

    explicit TranslatePage(QWidget *parent = nullptr);

    bool isLarge() const { return isWideLayout(); }
    TranslateInputCard *inputCard() const { return m_input; }
    TranslateActionButton *actionButton() const { return m_action; }
    /// The result card shown now, or null.
    TranslateResultCard *resultCard() const { return m_result; }
    TranslateGrammarCard *grammarCard() const { return m_grammar; }
    TranslateEmptyState *emptyState() const { return m_empty; }
    /// The compact layout's result area (result or empty state); null in the large one.
    AnimatedSizeBox *resultArea() const { return m_resultHolder; }

protected:
    void buildBody(QWidget *body) override;

private:
    void _syncResult(bool animate);

    QPointer<TranslateController> m_controller;
    QPointer<TranslateInputCard> m_input;
    QPointer<TranslateActionButton> m_action;
    QPointer<QWidget> m_resultSlot;
    QPointer<TranslateResultCard> m_result;
    QPointer<TranslateGrammarCard> m_grammar;
    QPointer<TranslateEmptyState> m_empty;
    QPointer<QWidget> m_resultArea;
    QPointer<AnimatedSizeBox> m_resultHolder;
};
