/*
 * Builds the card for adding words: a pair of mode tabs, the single search field and a hint about
 * the typed language. Taps and edits go to the controller, and changes of its isBatchMode and
 * searchKeyword come back through bindings that repaint the tabs, field and hint. The area keeps
 * no mode or keyword of its own, so the controller stays the one source for both. Batch mode only
 * hides the search field here; the batch input is not part of this card.
 */
#include "modules/custom_wordbook/views/word_search_area.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "modules/custom_wordbook/wordbook_input_validator.h"
#include "utils/input_formatter_binding.h"
#include "utils/wordbook_input_formatter.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/unified_search_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
namespace Pal = CustomWordbookPalette;

// Makes a tab in its unselected colours. searchPaintTab later looks up the icon and the label by
// type, so a tab should hold just one of each.
VocabularyPanel *searchModeTab(IconName icon, const QString &text, const char *name)
{
    auto *tab = new VocabularyPanel;
    tab->setObjectName(QString::fromLatin1(name));
    tab->setRadius(12);
    tab->setFixedHeight(44);
    tab->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(tab);
    row->setAlignment(Qt::AlignCenter);
    row->setSpacing(6);
    row->addWidget(new GlyphIcon(icon, 18, DesignTokens::secondaryText(DesignTokens::isDark())));
    row->addWidget(vocabularyLabel(text, 14, DesignTokens::secondaryText(DesignTokens::isDark()), QFont::Medium));
    return tab;
}

// Called for both tabs at every mode change, so it sets background, text colour and weight for
// either state; leaving one out would let the old state show through.
void searchPaintTab(VocabularyPanel *tab, bool selected)
{
    const bool dark = DesignTokens::isDark();
    if (selected)
        tab->setGradient({ DesignTokens::primary(), DesignTokens::secondary() });
    else
        tab->setFill(Pal::tint(DesignTokens::cardColor(dark), 0));
    const QColor colour = selected ? Pal::onFill() : DesignTokens::secondaryText(dark);
    if (auto *icon = tab->findChild<GlyphIcon *>())
        icon->setColour(colour);
    if (auto *label = tab->findChild<QLabel *>()) {
        setVocabularyLabelColour(label, colour);
        QFont f = label->font();
        f.setBold(selected);
        label->setFont(f);
    }
    tab->update();
}
} // namespace

// The controller may be null: the card is then built with an empty field, its callbacks do nothing
// and no bindings are made.
WordSearchArea::WordSearchArea(CustomWordbookController *controller, bool isTablet, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_formatter(std::make_unique<WordbookInputFormatter>())
{
    setObjectName(QStringLiteral("WordSearchArea"));
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 4);
    auto *card = new VocabularyPanel;
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(&DesignTokens::getThemeBorderColor);
    card->setRadius(20);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(isTablet ? 20 : 16, 16, isTablet ? 20 : 16, 16);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *tile = vocabularyIconTile(44, new GlyphIcon(Icons::add_circle_outline, 24, Pal::onFill()));
    tile->setGradient({ DesignTokens::primary(), DesignTokens::secondary() }, { 0, 0 }, { 1, 1 });
    tile->setRadius(12);
    header->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        vocabularyLabel(QStringLiteral("添加新单词"), isTablet ? 19 : 18, DesignTokens::mainText(dark), QFont::Bold));
    texts->addWidget(vocabularyLabel(QStringLiteral("搜索并选择单词加入词书"), 13, DesignTokens::secondaryText(dark)));
    header->addLayout(texts, 1);
    column->addLayout(header);

    auto *tabs = new VocabularyPanel;
    tabs->setRadius(14);
    tabs->setFill(Pal::tint(DesignTokens::primary(), dark ? 0.12 : 0.06));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(4, 4, 4, 4);
    tabRow->setSpacing(4);
    m_singleTab = searchModeTab(Icons::search, QStringLiteral("单个查询"), "singleModeTab");
    m_batchTab = searchModeTab(Icons::content_copy, QStringLiteral("批量导入"), "batchModeTab");
    // The callbacks capture this guarded copy, which turns null when the controller is destroyed,
    // so a late tap or edit has no effect.
    QPointer<CustomWordbookController> c = m_controller;
    m_singleTab->setOnTap([c] {
        if (c)
            c->setBatchMode(false);
    });
    m_batchTab->setOnTap([c] {
        if (c)
            c->setBatchMode(true);
    });
    tabRow->addWidget(m_singleTab, 1);
    tabRow->addWidget(m_batchTab, 1);
    column->addWidget(tabs);

    m_single = new QWidget;
    auto *singleColumn = new QVBoxLayout(m_single);
    singleColumn->setContentsMargins(0, 0, 0, 0);
    singleColumn->setSpacing(8);
    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral("搜索俄语单词或中文词汇");
    options.showSearchButton = true;
    options.showRefreshButton = false;
    options.margin = QMargins();
    options.height = isTablet ? 60 : 56;
    // The bar reports the edit before the formatter cleans the field: the controller searches, and
    // writes back, what the formatter lets through.
    const TextInputFormatter *formatter = m_formatter.get();
    options.onChanged = [c, formatter](const QString &text) {
        // The text is passed to the formatter as one edit from an empty field, with both positions
        // at its end: 3 and 3 for "мир". Only the cleaned text reaches the controller.
        if (c)
            c->onSearchTextChanged(formatter->formatEditUpdate({}, { text, int(text.size()), int(text.size()) }).text);
    };
    options.onSubmitted = [c] {
        if (c)
            c->submitSearch();
    };
    options.onClear = [c] {
        if (c)
            c->clearSearchField();
    };
    // Starts with the controller's current keyword, so building the area again does not lose a
    // search in progress.
    m_bar = new UnifiedSearchBar(c ? c->searchKeyword() : QString(), options);
    m_bar->setObjectName(QStringLiteral("wordSearchBar"));
    // The same formatter also cleans the visible field, so what the user sees agrees with what the
    // controller searches.
    InputFormatterBinding::attach(m_bar->field(), m_formatter.get());
    singleColumn->addWidget(m_bar);
    m_hintBox = new QWidget;
    auto *hintRow = new QHBoxLayout(m_hintBox);
    hintRow->setContentsMargins(4, 0, 4, 0);
    hintRow->setSpacing(6);
    // The amber colour is only a start value; _paintHint sets the icon and colour to suit the
    // keyword.
    hintRow->addWidget(new GlyphIcon(Icons::info, 16, Pal::amber()));
    m_hint = vocabularyLabel(QString(), 13, Pal::amber(), QFont::Medium);
    m_hint->setObjectName(QStringLiteral("searchHint"));
    hintRow->addWidget(m_hint);
    hintRow->addStretch(1);
    singleColumn->addWidget(m_hintBox);
    column->addWidget(m_single);

    if (c) {
        fw::bindView(this, { c->isBatchMode.notifier() }, [this] { _paintMode(); });
        // Brings keyword changes made by the controller, such as a cleared search, back into the
        // field, and then renews the hint from the same keyword.
        fw::bindView(this, { c->searchKeyword.notifier() }, [this] {
            if (m_controller)
                m_bar->setInitialValue(m_controller->searchKeyword());
            _paintHint();
        });
    }
    // Painted directly as well, so that a card without a controller also gets a defined state: the
    // single tab selected and no hint.
    _paintMode();
    _paintHint();
}

// Defined in this file because the unique_ptr needs the complete WordbookInputFormatter type to
// delete it, and the include above provides that.
WordSearchArea::~WordSearchArea() = default;

// Returns the hint text and whether it is a warning. The English test comes before the type
// lookup, so a keyword it matches gets the warning whatever type it would otherwise have. An empty
// keyword or any other type gives an empty text with false, which _paintHint takes as no hint.
QPair<QString, bool> WordSearchArea::hintFor(const QString &keyword)
{
    if (keyword.isEmpty())
        return {};
    if (WordbookInputValidator::containsEnglish(keyword))
        return { QStringLiteral("不支持英文搜索，请输入俄语或中文"), true };
    const QString type = WordbookInputValidator::getInputType(keyword);
    if (type == QStringLiteral("reroror"))
        return { QStringLiteral("俄语搜索"), false };
    if (type == QStringLiteral("chinese"))
        return { QStringLiteral("中文搜索"), false };
    return {};
}

// A missing controller counts as single mode. Exactly one tab is painted as selected, and the
// search field shows only in single mode.
void WordSearchArea::_paintMode()
{
    const bool batch = m_controller && m_controller->isBatchMode();
    searchPaintTab(m_singleTab, !batch);
    searchPaintTab(m_batchTab, batch);
    m_single->setVisible(!batch);
}

// An empty text hides the whole row, icon included. Otherwise a warning gets the info icon in
// amber, and a recognised language gets the check icon in the primary colour.
void WordSearchArea::_paintHint()
{
    const auto [text, warning] = hintFor(m_controller ? m_controller->searchKeyword() : QString());
    m_hintBox->setVisible(!text.isEmpty());
    m_hint->setText(text);
    const QColor colour = warning ? Pal::amber() : DesignTokens::primary();
    setVocabularyLabelColour(m_hint, colour);
    if (auto *icon = m_hintBox->findChild<GlyphIcon *>()) {
        icon->setGlyph(warning ? Icons::info : Icons::check_circle);
        icon->setColour(colour);
    }
}
