/*
 * Builds the translate screen's body for the current window width and keeps its result area in
 * step with the controller. buildBody makes the cards, arranges them in a compact or a wide layout
 * and ends in _syncResult, which swaps the result card and toggles the empty state; later changes
 * of showResult or targetLanguage run _syncResult again with animation. The cards are given the
 * controller themselves, so the page mainly decides what is visible.
 */
#include "modules/translate/translate_page.h"

#include "framework/container.h"
#include "framework/observable.h"
#include "modules/translate/translate_controller.h"
#include "modules/translate/widgets/translate_grammar_card.h"
#include "modules/translate/widgets/translate_input_card.h"
#include "modules/translate/widgets/translate_result_card.h"
#include "widgets/animated_size_box.h"
#include "widgets/fade_rise.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kTranslateCompactEmptyHeight = 220;
constexpr int kTranslateLargeEmptyHeight = 500;

} // namespace

TranslatePage::TranslatePage(QWidget *parent)
    : TextToolPage(QStringLiteral("TranslatePage"), QStringLiteral("智能翻译"), parent)
{
    // Looked up before startBuilding, because buildBody reads it and leaves the body empty when it
    // is null.
    m_controller = fw::Container::instance().tryFind<TranslateController>();
    startBuilding();
    if (m_controller) {
        fw::bindView(this, { m_controller->showResult.notifier(), m_controller->targetLanguage.notifier() },
            [this] { _syncResult(true); });
    }
}

void TranslatePage::buildBody(QWidget *body)
{
    if (!m_controller)
        return;
    const bool large = isWideLayout();
    m_input = new TranslateInputCard(*m_controller);
    m_action = new TranslateActionButton(*m_controller);
    m_grammar = new TranslateGrammarCard(*m_controller);
    m_empty = new TranslateEmptyState(large ? kTranslateLargeEmptyHeight : kTranslateCompactEmptyHeight);

    // The result area: the result card (made on each change) over the grammar card.
    auto *results = new QWidget;
    auto *resultLayout = new QVBoxLayout(results);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(16);
    // The result card has a slot of its own so that _syncResult can replace it without touching
    // the grammar card below.
    m_resultSlot = new QWidget;
    auto *slotLayout = new QVBoxLayout(m_resultSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(m_resultSlot);
    resultLayout->addWidget(m_grammar);
    m_resultArea = results;

    if (!large) {
        auto *content = new QWidget;
        auto *scrollColumn = new QVBoxLayout(content);
        scrollColumn->setContentsMargins(16, 16, 16, 0);
        scrollColumn->setSpacing(16);
        scrollColumn->addWidget(m_input);
        // The result area changes its height smoothly between the empty state and the result.
        auto *area = new QWidget;
        auto *areaColumn = new QVBoxLayout(area);
        areaColumn->setContentsMargins(0, 0, 0, 0);
        areaColumn->setSpacing(0);
        areaColumn->addWidget(results);
        areaColumn->addWidget(m_empty);
        // Only this layout makes the holder; _syncResult tests for it, so the wide layout skips
        // the height animation.
        m_resultHolder = new AnimatedSizeBox(area, resultAreaMs);
        scrollColumn->addWidget(m_resultHolder);
        scrollColumn->addSpacing(100);
        scrollColumn->addStretch(1);
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The stretch gives spare height to the scrolled part, while the button bar stays outside
        // it and in view.
        layout->addWidget(makeTransparentScrollArea(content), 1);
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("translateBottomBar"));
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(16, 8, 16, 16);
        barLayout->addWidget(m_action);
        layout->addWidget(bar);
    } else {
        auto *left = new QWidget;
        auto *leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 24);
        leftLayout->setSpacing(16);
        leftLayout->addWidget(m_input);
        leftLayout->addWidget(m_action);
        leftLayout->addStretch(1);
        auto *right = new QWidget;
        auto *rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(0, 0, 0, 24);
        rightLayout->setSpacing(16);
        rightLayout->addWidget(results);
        rightLayout->addWidget(m_empty);
        rightLayout->addStretch(1);
        centredRow(body, maxContentWidth, 48, makeTransparentScrollArea(left), makeTransparentScrollArea(right));
    }
    // A freshly built body takes over the current state without animating.
    _syncResult(false);
}

void TranslatePage::_syncResult(bool animate)
{
    if (!m_controller || !m_resultSlot)
        return;
    // Measured before the cards change, since animateFrom needs the old height as its start.
    const int heightBefore = m_resultHolder ? m_resultHolder->height() : 0;
    QLayout *slot = m_resultSlot->layout();
    // takeAt hands over the layout item but does not delete its widget, so both are deleted;
    // without this each change would stack another card.
    while (QLayoutItem *item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_result = nullptr;
    const bool show = m_controller->showResult();
    if (show) {
        m_result = new TranslateResultCard(*m_controller);
        slot->addWidget(m_result);
    }
    // The grammar card lies inside this area, so it disappears with the result, and the empty
    // state takes the opposite visibility.
    if (m_resultArea)
        m_resultArea->setVisible(show);
    if (m_empty)
        m_empty->setVisible(!show);
    if (!animate)
        return;
    if (m_result)
        FadeRise::enter(m_result, resultEnterMs, 20);
    if (m_resultHolder && m_resultHolder->isVisible())
        m_resultHolder->animateFrom(heightBefore);
}
