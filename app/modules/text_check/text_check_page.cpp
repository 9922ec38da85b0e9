/*
 * Lays out the text check screen around a controller looked up in the container. buildBody creates
 * the input, button and result cards on that controller and arranges them in one scrolling column
 * or in two. In the wide layout _syncRightSide swaps the result with the empty state whenever
 * showResult or checkResult notifies.
 */
#include "modules/text_check/text_check_page.h"

#include "framework/container.h"
#include "framework/observable.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/text_check/widgets/text_check_cards.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

TextCheckPage::TextCheckPage(QWidget *parent)
    : TextToolPage(QStringLiteral("TextCheckPage"), QStringLiteral("语法分析"), parent)
{
    // Looked up before startBuilding because buildBody needs the controller; when none is
    // registered, the body stays empty and nothing is bound.
    m_controller = fw::Container::instance().tryFind<TextCheckController>();
    startBuilding();
    if (m_controller) {
        fw::bindView(this, { m_controller->showResult.notifier(), m_controller->checkResult.notifier() },
            [this] { _syncRightSide(); });
    }
}

void TextCheckPage::buildBody(QWidget *body)
{
    if (!m_controller)
        return;
    m_input = new TextCheckInputCard(*m_controller);
    m_action = new TextCheckActionButtons(*m_controller);
    m_results = new TextCheckResultCards(*m_controller);

    auto *inputColumn = new QWidget;
    auto *inputLayout = new QVBoxLayout(inputColumn);
    inputLayout->setSpacing(16);
    inputLayout->addWidget(m_input);
    inputLayout->addWidget(m_action);

    // The narrow column puts the results below the buttons and creates neither m_resultScroll nor
    // m_empty.
    if (!isWideLayout()) {
        inputLayout->setContentsMargins(16, 16, 16, 24);
        inputLayout->addWidget(m_results);
        inputLayout->addStretch(1);
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeTransparentScrollArea(inputColumn));
        return;
    }

    inputLayout->setContentsMargins(0, 0, 0, 24);
    inputLayout->addStretch(1);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *resultColumn = new QWidget;
    auto *resultLayout = new QVBoxLayout(resultColumn);
    resultLayout->setContentsMargins(0, 0, 0, 24);
    resultLayout->addWidget(m_results);
    resultLayout->addStretch(1);
    m_resultScroll = makeTransparentScrollArea(resultColumn);
    rightLayout->addWidget(m_resultScroll);
    m_empty = new TextCheckEmptyState;
    rightLayout->addWidget(m_empty);
    centredRow(body, maxContentWidth, 24, makeTransparentScrollArea(inputColumn), right);
    // Sets the first visibility from the controller's present state, since the notifiers report
    // only later changes.
    _syncRightSide();
}

void TextCheckPage::_syncRightSide()
{
    // The narrow layout has no right side to switch, yet the binding from the constructor still
    // calls this.
    if (!m_resultScroll || !m_empty || !m_results)
        return;
    // One value drives both widgets in opposite senses, so the result and the empty state are not
    // shown together.
    const bool has = m_results->hasResult();
    m_resultScroll->setVisible(has);
    m_empty->setVisible(!has);
}
