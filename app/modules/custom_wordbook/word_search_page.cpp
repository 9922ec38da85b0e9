/*
 * Builds the word search page in one of four forms: narrow or wide, each for single or batch
 * search. Crossing the width limit or switching the mode replaces m_content as a whole, while the
 * app bar and the bottom bar stay. The search itself lives in the shared controller, so the
 * rebuilt views pick up where the old ones were. The bottom bar lies over the content outside the
 * layouts, so it has to be placed and raised by hand after a resize or a rebuild.
 */
#include "modules/custom_wordbook/word_search_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/navigator.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "modules/custom_wordbook/views/batch_input_area.h"
#include "modules/custom_wordbook/views/word_search_area.h"
#include "modules/custom_wordbook/views/word_search_bottom_actions.h"
#include "modules/custom_wordbook/views/word_search_results.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/page_frame.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace Pal = CustomWordbookPalette;

/// The "已选 N" chip of the app bar, shown while words are selected.
QWidget *searchSelectionChip(CustomWordbookController *controller, const QColor &fill)
{
    auto *chip = new VocabularyPanel;
    chip->setObjectName(QStringLiteral("searchSelectionChip"));
    chip->setRadius(14);
    chip->setFill(fill);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 5, 12, 5);
    QLabel *label = vocabularyLabel(QString(), 13, Pal::onFill(), QFont::DemiBold);
    row->addWidget(label);
    QPointer<CustomWordbookController> c(controller);
    // One function serves the first paint and the later updates, so text and visibility come from
    // the same count. A missing controller counts as zero and hides the chip.
    auto paint = [chip, label, c] {
        const qsizetype n = c ? c->selectedWords.size() : 0;
        label->setText(QStringLiteral("已选 %1").arg(n));
        chip->setVisible(n > 0);
    };
    paint();
    if (c)
        fw::bindView(chip, { c->selectedWords.notifier() }, paint);
    // Returned without a parent; the layout the caller adds it to takes it over.
    return chip;
}
} // namespace

WordSearchPage::WordSearchPage(CustomWordbook book, QWidget *parent) : QWidget(parent), book(std::move(book))
{
    setObjectName(QStringLiteral("WordSearchPage"));
    m_controller = &CustomWordbookController::shared();
    auto *leading = new GlyphIcon(Icons::search, 18, Pal::onFill());
    auto *chipHost = new QWidget;
    auto *chipRow = new QHBoxLayout(chipHost);
    chipRow->setContentsMargins(0, 0, 16, 0);
    chipRow->addWidget(searchSelectionChip(m_controller, DesignTokens::primary()));
    // The returned layout is the slot for m_content below the app bar, and _rebuild fills it.
    m_body = framePage(this, AppBarFactory::standard(QStringLiteral("添加单词"), { chipHost }, nullptr, leading, [] {
        fw::Navigator::instance().back();
    }));

    // The parameter has been moved from and hides the member of the same name, so the id must be
    // read through this->book. The bar is a child of the page and not of m_content, so it outlives
    // rebuilds.
    m_bottom = new WordSearchBottomActions(m_controller, this->book.wordbookId, this);
    QPointer<CustomWordbookController> c = m_controller;
    // m_batchShown tells which mode is on screen; a notification that brings no real change does
    // not cost a rebuild.
    fw::bindView(this, { c->isBatchMode.notifier() }, [this] {
        if (m_controller && m_controller->isBatchMode() != m_batchShown)
            _rebuild();
    });
    fw::bindView(this, { c->selectedWords.notifier() }, [this] {
        // Looked up by name because rebuilds replace the spacer. In the narrow single search there
        // is none, and the results list brings its own bottom margin.
        if (auto *spacer = findChild<QWidget *>(QStringLiteral("bottomSpacer")))
            spacer->setFixedHeight(m_controller && !m_controller->selectedWords.isEmpty() ? 16 + 80 : 0);
        _placeBottomBar();
    });
    _rebuild();
}

// Keeps the end of the input column clear of the bottom bar: 96 high while words are selected,
// otherwise 0. The selectedWords binding in the constructor applies the same rule to an existing
// spacer, so both places must change together.
QWidget *WordSearchPage::_spacer()
{
    auto *spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("bottomSpacer"));
    spacer->setFixedHeight(m_controller && !m_controller->selectedWords.isEmpty() ? 16 + 80 : 0);
    return spacer;
}

void WordSearchPage::_rebuild()
{
    if (!m_controller)
        return;
    // Both flags record what is about to be built; resizeEvent and the mode binding compare
    // against them. A width of 600 is still narrow, 601 is wide.
    m_tablet = usesTabletLayout(width());
    m_batchShown = m_controller->isBatchMode();
    // Rebuilt on a later turn than the input that asked for it: the old view goes at once.
    delete m_content;
    const bool dark = DesignTokens::isDark();
    if (!m_tablet) {
        m_content = new QWidget;
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new WordSearchArea(m_controller, false));
        // On a narrow page the batch input takes the place of the results panel and scrolls
        // together with the spacer.
        if (m_batchShown) {
            auto *scrolled = new QWidget;
            auto *inner = new QVBoxLayout(scrolled);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->addWidget(new BatchInputArea(m_controller, book, false));
            inner->addWidget(_spacer());
            inner->addStretch(1);
            column->addWidget(makeTransparentScrollArea(scrolled), 1);
        } else {
            column->addWidget(new WordSearchResults(m_controller), 1);
        }
    } else {
        m_content = new QWidget;
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The wide form shows both sides at once: the input in a scrolling column 420 wide, the
        // results in the remaining width.
        auto *left = new QWidget;
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->addWidget(new WordSearchArea(m_controller, true));
        if (m_batchShown)
            leftColumn->addWidget(new BatchInputArea(m_controller, book, true));
        leftColumn->addWidget(_spacer());
        leftColumn->addStretch(1);
        QScrollArea *leftScroll = makeTransparentScrollArea(left);
        leftScroll->setFixedWidth(420);
        row->addWidget(leftScroll);
        auto *divider = new QWidget;
        divider->setFixedWidth(1);
        // A plain QWidget need not paint its palette's window colour by itself; without this the
        // line could stay invisible.
        divider->setAutoFillBackground(true);
        QPalette p = divider->palette();
        p.setColor(QPalette::Window, dark ? Pal::tint(Pal::onFill(), 0.1) : Pal::tint(Pal::grey(), 0.2));
        divider->setPalette(p);
        row->addWidget(divider);
        auto *right = new QWidget;
        auto *rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(0, 12, 0, 0);
        auto *header = new QHBoxLayout;
        header->setContentsMargins(20, 4, 20, 0);
        header->addWidget(new GlyphIcon(Icons::format_align_justify, 20, DesignTokens::primary()));
        QLabel *title = vocabularyLabel(m_batchShown ? QStringLiteral("批量搜索结果") : QStringLiteral("搜索结果"), 16,
            DesignTokens::mainText(dark), QFont::Bold);
        title->setObjectName(QStringLiteral("resultsHeader"));
        header->addWidget(title);
        header->addStretch(1);
        rightColumn->addLayout(header);
        rightColumn->addWidget(new WordSearchResults(m_controller), 1);
        row->addWidget(right, 1);
    }
    m_body->addWidget(m_content);
    // The new content may be stacked above the bottom bar, so the bar is raised again.
    _placeBottomBar();
}

// Stretches the bar across the page and sets it on the lower edge: a page 800 high and a bar of 66
// give a y of 734.
void WordSearchPage::_placeBottomBar()
{
    if (!m_bottom)
        return;
    m_bottom->setFixedWidth(width());
    m_bottom->move(0, height() - m_bottom->height());
    m_bottom->raise();
}

void WordSearchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds just when the width crosses the limit, so dragging the window edge within one form
    // keeps its widgets. It also corrects the form if the constructor ran with another width.
    if (usesTabletLayout(width()) != m_tablet)
        _rebuild();
    // Needed for resizes without a rebuild, which move the lower edge as well.
    _placeBottomBar();
}
