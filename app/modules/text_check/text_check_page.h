#pragma once

#include "modules/text_check/widgets/text_check_cards.h"
#include "modules/text_check/widgets/text_tool_page.h"

#include <QPointer>
#include <QScrollArea>

class TextCheckController;

/// The screen of "/text-check": the input and its check button, then the graded result. Narrow
/// windows scroll one column; from the large-screen width on, the input sits left (5 parts) and
/// the result, or the empty state, right (6 parts), at most 1200 wide. The page keeps no state:
/// switching layouts or themes rebuilds it from the controller.
class TextCheckPage : public TextToolPage {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 1200;

    explicit TextCheckPage(QWidget *parent = nullptr);

    bool isWide() const { return isWideLayout(); }
    TextCheckInputCard *inputCard() const { return m_input; }
    TextCheckActionButtons *actionButtons() const { return m_action; }
    TextCheckResultCards *resultCards() const { return m_results; }
    /// Shown in the wide layout while there is no result; null in the narrow one.
    TextCheckEmptyState *emptyState() const { return m_empty; }

protected:
    void buildBody(QWidget *body) override;

private:
    void _syncRightSide();

    QPointer<TextCheckController> m_controller;
    QPointer<TextCheckInputCard> m_input;
    QPointer<TextCheckActionButtons> m_action;
    QPointer<TextCheckResultCards> m_results;
    QPointer<TextCheckEmptyState> m_empty;
    QPointer<QScrollArea> m_resultScroll;
};
