/*
 * Shows the morphology tool as one column on narrow pages and as two panes on wide ones.
 * _rebuildBody makes the layout with a search bar and empty slots, and _refresh fills the slots
 * from the controller. A change in a watched value leads to _refresh; a change of layout leads to
 * _rebuildBody, which ends in _refresh. The analysis card m_widget is reused throughout, so it has
 * to be moved out of old content before that content is destroyed. Words picked in the cards come
 * back through _requery as a new analysis.
 */
#include "modules/morphology/morphology_analysis_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/morphology/morphology_analysis_controller.h"
#include "modules/morphology/views/morphology_analysis_styles.h"
#include "modules/morphology/views/morphology_analysis_widget.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "modules/morphology/views/morphology_fixed_views.h"
#include "modules/morphology/views/morphology_result_cards.h"
#include "utils/input_formatter_binding.h"
#include "utils/screen_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/page_frame.h"
#include "widgets/search_loading_widget.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

MorphologyAnalysisPage::MorphologyAnalysisPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MorphologyAnalysisPage"));
    // The binding must have registered its factory before this lookup. The page only borrows the
    // controller.
    m_controller = &fw::Container::instance().find<MorphologyAnalysisController>();

    m_copy = new UnifiedAppBarButton(
        Icons::copy_all,
        [this] { fw::fireAndForget(m_controller->copyResult(), QStringLiteral("MorphologyAnalysisPage.copy")); },
        QStringLiteral(u"复制全部分析"));
    m_help = new UnifiedAppBarButton(
        Icons::help_center, [] { showMorphologyHelpDialog(); }, QStringLiteral(u"使用指南"));
    m_bodyHolder = new QWidget;
    auto *holderRow = new QHBoxLayout(m_bodyHolder);
    holderRow->setContentsMargins(0, 0, 0, 0);

    // Made before the first _rebuildBody, which reparents and hides it. Its inputs stay null until
    // _buildResultView sets them.
    m_widget = new MorphologyAnalysisWidget(
        nullptr, nullptr, [this](const QString &word) { _requery(word); }, this);
    m_widget->hide();

    QVBoxLayout *body = framePage(this, AppBarFactory::standard(QStringLiteral(u"形态解构"), { m_copy, m_help }));
    body->addWidget(m_bodyHolder, 1);

    m_desktop = usesDesktopLayout(ScreenUtils::instance().isDesktop(), width());
    _rebuildBody();
    const MorphologyAnalysisController &c = *m_controller;
    fw::bindView(this,
        { c.query.notifier(), c.isAnalyzing.notifier(), c.smartAnalysisResult.notifier(), c.declensionResult.notifier(),
            c.adjectiveDeclensionResult.notifier(), c.verbConjugationResult.notifier(),
            c.comprehensiveChangesResult.notifier(), c.rootAspectAnalysisResult.notifier(),
            ThemeWatch::themeNotifier() },
        [this] { _refresh(); });
    // The window's class can change without a resize of this page, so it is watched as well. The
    // body is rebuilt only when the choice of layout really flips.
    fw::ever(ScreenUtils::instance().isDesktop, this, [this](const bool &) {
        const bool desktop = usesDesktopLayout(ScreenUtils::instance().isDesktop(), width());
        if (desktop != m_desktop) {
            m_desktop = desktop;
            _rebuildBody();
        }
    });
}

// A page of exactly mobileMaxWidth in a non-desktop window still gets one column; one pixel more
// gives two panes.
bool MorphologyAnalysisPage::usesDesktopLayout(bool windowIsDesktop, int availableWidth)
{
    return windowIsDesktop || availableWidth > mobileMaxWidth;
}

// The card stays parked and hidden under the page when unused, so null means that it is not part
// of the result view now. isVisibleTo leaves aside whether the page itself is shown.
MorphologyAnalysisWidget *MorphologyAnalysisPage::analysisWidget() const
{
    return m_widget && m_widget->isVisibleTo(const_cast<MorphologyAnalysisPage *>(this)) ? m_widget.data() : nullptr;
}

// A rebuild replaces the search field, so it is done only when the layout flips, not on each
// resize. The text comes back from the controller's query.
void MorphologyAnalysisPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = usesDesktopLayout(ScreenUtils::instance().isDesktop(), width());
    if (desktop != m_desktop || !m_built) {
        m_desktop = desktop;
        _rebuildBody();
    }
}

// The query is set first because analyze reads it from the controller; the field then gets the
// stored, trimmed text.
void MorphologyAnalysisPage::_requery(const QString &word)
{
    m_controller->updateQuery(word);
    m_searchBar->setInitialValue(m_controller->query());
    fw::fireAndForget(m_controller->analyze(), QStringLiteral("MorphologyAnalysisPage.requery"));
}

void MorphologyAnalysisPage::_makeSearchBar()
{
    // Made anew with each layout: a field moved between parents keeps the palette it was first
    // styled with, whatever the theme is now.
    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral(u"输入俄语单词（如：делает, книги...）");
    options.onChanged = [this](const QString &text) { m_controller->updateQuery(text); };
    options.onSubmitted
        = [this] { fw::fireAndForget(m_controller->analyze(), QStringLiteral("MorphologyAnalysisPage.analyze")); };
    options.showSearchButton = true;
    options.margin = QMargins();
    options.height = 56;
    m_searchBar = new UnifiedSearchBar(m_controller->query(), options);
    // One formatter, held by the page, serves each new field in turn.
    InputFormatterBinding::attach(m_searchBar->field(), &m_formatter);
}

void MorphologyAnalysisPage::_rebuildBody()
{
    m_built = true;
    // The section card outlives a change of layout.
    m_widget->setParent(this);
    // Hidden explicitly, so that showing the page does not bring up the parked card.
    m_widget->hide();
    // The card had to leave m_body first, since deleting a widget deletes its children. Both slots
    // are layouts inside m_body and would dangle. A null m_summarySlot also tells _refresh that
    // there is only one column.
    delete m_body;
    m_stateSlot = nullptr;
    m_summarySlot = nullptr;

    _makeSearchBar();
    m_body = new QWidget;
    m_body->setMaximumWidth(maxContentWidth);
    m_bodyHolder->layout()->addWidget(m_body);
    if (!m_desktop) {
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(16, 12, 16, 0);
        column->setSpacing(12);
        column->addWidget(m_searchBar);
        m_stateSlot = new QVBoxLayout;
        column->addLayout(m_stateSlot, 1);
    } else {
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(16, 12, 16, 0);
        row->setSpacing(0);
        auto *left = new QWidget;
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 16, 16);
        leftColumn->setSpacing(16);
        leftColumn->addWidget(m_searchBar);
        m_summarySlot = new QVBoxLayout;
        leftColumn->addLayout(m_summarySlot, 1);
        // Stretch 2 against 3 shares out the width: of 1000 free pixels about 400 go to this pane
        // and 600 to the right one. Only this pane is wrapped for scrolling here, because
        // _buildResultView brings its own scroll area.
        row->addWidget(makeTransparentScrollArea(left), 2);
        auto *divider = new QWidget;
        divider->setFixedWidth(1);
        divider->setAutoFillBackground(true);
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, DesignTokens::divider(DesignTokens::isDark()));
        divider->setPalette(pal);
        row->addWidget(divider);
        auto *right = new QWidget;
        m_stateSlot = new QVBoxLayout(right);
        m_stateSlot->setContentsMargins(16, 0, 0, 0);
        row->addWidget(right, 3);
    }
    _refresh();
}

void MorphologyAnalysisPage::_refresh()
{
    if (!m_stateSlot)
        return;
    m_copy->setVisible(m_controller->hasAnyResult());
    m_searchBar->setInitialValue(m_controller->query());
    // Taken out of the old result view before the slot is cleared, or the card would go with that
    // view.
    m_widget->setParent(this);
    m_widget->hide();
    MorphologyCardParts::clearSlot(m_stateSlot);
    m_state = _buildStateArea(m_desktop);
    m_stateSlot->addWidget(m_state, 1);
    // Only the two-pane layout has this slot. A run starts with cleared results, so the summary
    // begins with its rows dimmed and the ticks appear as the slots fill.
    if (m_summarySlot) {
        MorphologyCardParts::clearSlot(m_summarySlot);
        if (m_controller->hasAnyResult() || m_controller->isAnalyzing()) {
            m_summary = _buildSummaryCard();
            m_summarySlot->addWidget(m_summary);
            m_summarySlot->addStretch(1);
        } else {
            m_summary = nullptr;
            m_summarySlot->addWidget(new MorphologyInitialView, 1);
        }
    }
}

// The running state wins over results already stored, so the cards appear together when the run
// ends, while the copy button can show up earlier.
QWidget *MorphologyAnalysisPage::_buildStateArea(bool desktop)
{
    if (m_controller->isAnalyzing()) {
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        // One part of the free height goes above the loader and two below: with 300 spare pixels,
        // 100 are above it.
        column->addStretch(1);
        column->addWidget(
            new SearchLoadingWidget(QStringLiteral(u"正在进行多维形态分析..."), 320), 0, Qt::AlignHCenter);
        column->addStretch(2);
        return holder;
    }
    if (m_controller->hasAnyResult())
        return _buildResultView();
    // With two panes the left one already shows the start view, so this side shows the empty
    // result instead.
    if (desktop)
        return new EmptyResultView;
    return new MorphologyInitialView;
}

QWidget *MorphologyAnalysisPage::_buildResultView()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("morphologyResultView"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const MorphologyAnalysisController &c = *m_controller;
    if (c.smartAnalysisResult()) {
        m_widget->setInputs(
            c.smartAnalysisResult(), c.rootAspectAnalysisResult(), [this](const QString &word) { _requery(word); });
        // The glass takes the card as its content. The card was hidden explicitly in _refresh, so
        // it needs its own show afterwards.
        column->addWidget(new OptimizedFrostedGlass(m_widget, std::nullopt, 20));
        m_widget->show();
    }
    if (c.rootAspectAnalysisResult())
        column->addWidget(new RootAspectAnalysisResultCard(
            *c.rootAspectAnalysisResult(), [this](const QString &word) { _requery(word); }));
    if (c.declensionResult())
        column->addWidget(new DeclensionResultCard(*c.declensionResult()));
    if (c.adjectiveDeclensionResult())
        column->addWidget(new AdjectiveDeclensionResultCard(*c.adjectiveDeclensionResult()));
    if (c.verbConjugationResult())
        column->addWidget(new VerbConjugationResultCard(*c.verbConjugationResult()));
    if (c.comprehensiveChangesResult())
        column->addWidget(new ComprehensiveChangesResultCard(*c.comprehensiveChangesResult()));
    // The root analysis is left out of this test: a verb whose conjugation failed but whose root
    // was found still gets the note.
    if (c.smartAnalysisResult() && !c.declensionResult() && !c.adjectiveDeclensionResult() && !c.verbConjugationResult()
        && !c.comprehensiveChangesResult())
        column->addWidget(new OnlySmartAnalysisNoteCard);
    column->addSpacing(80);
    // Keeps a short set of cards at the top of the view.
    column->addStretch(1);
    return makeTransparentScrollArea(content);
}

QWidget *MorphologyAnalysisPage::_buildSummaryCard()
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("morphologySummary"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        MorphologyCardParts::label(QStringLiteral(u"解构概览"), 16, QFont::Bold, DesignTokens::primary()));
    const MorphologyAnalysisController &c = *m_controller;
    // A verb run ticks 变位分析 and 词根探源 once both replies are stored; a comprehensive reply with a
    // noun table ticks 变格分析 and 综合变换. The bool() casts are needed because shared_ptr converts to
    // bool only explicitly here.
    const struct {
        const char16_t *label;
        bool ticked;
    } rows[] = { { u"变格分析", bool(c.declensionResult()) }, { u"变位分析", bool(c.verbConjugationResult()) },
        { u"词根探源", bool(c.rootAspectAnalysisResult()) }, { u"综合变换", bool(c.comprehensiveChangesResult()) } };
    for (const auto &r : rows) {
        auto *line = new QWidget;
        line->setObjectName(r.ticked ? QStringLiteral("summaryTicked") : QStringLiteral("summaryDimmed"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        const QColor icon = r.ticked ? QColor::fromRgba(MorphologyPalette::tickedAccent)
                                     : withOpacity(DesignTokens::secondaryText(dark), 0.35);
        row->addWidget(new GlyphIcon(Icons::check_circle, 20, icon));
        QLabel *label = MorphologyCardParts::label(QString::fromUtf16(r.label), 14, QFont::Normal,
            r.ticked ? DesignTokens::mainText(dark) : DesignTokens::secondaryText(dark));
        label->setObjectName(QStringLiteral("summaryLabel"));
        row->addWidget(label, 1);
        column->addWidget(line);
    }
    return MorphologyCardParts::frostedCard(inner, DesignTokens::primary());
}
