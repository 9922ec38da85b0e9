/*
 * Ties a search field to the registered DictionaryController and hangs a suggestion list under it.
 * Typed text, submits and taps on a suggestion go to the controller; its query, hint, results and
 * showing flag come back through observers. The widget keeps no copy of the results: each change
 * of the results, the flag or the theme throws the dropdown away and builds it anew from the
 * controller. The height of a new dropdown is settled after its rows are in, since it depends on
 * both the list and the window.
 */
#include "modules/dictionary/widgets/search_bar_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "utils/input_formatter_binding.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_search_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

class SuggestionRow : public QWidget {
public:
    explicit SuggestionRow(std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // A tap counts on release and only while the pointer is still inside the row, so pressing and
    // then sliding off cancels it. An empty callback is allowed and does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The controller is looked up once and kept as a bare pointer that the callbacks below use, so it
// must be registered before this widget is built and outlive it.
SearchBarWidget::SearchBarWidget(QWidget *parent)
    : QWidget(parent), m_controller(&fw::Container::instance().find<DictionaryController>())
{
    setObjectName(QStringLiteral("SearchBarWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    UnifiedSearchBarOptions options;
    options.hintText = m_controller->searchHint();
    options.onChanged = [this](const QString &text) { m_controller->updateSearchQuery(text); };
    options.onSubmitted
        = [this] { fw::fireAndForget(m_controller->searchDictionary(), QStringLiteral("SearchBarWidget.submit")); };
    options.showSearchButton = true;
    m_bar = new UnifiedSearchBar(m_controller->searchQuery(), options);
    InputFormatterBinding::attach(m_bar->field(), &m_formatter);
    column->addWidget(m_bar);
    // Stays empty, and so takes no height, until there are suggestions to show; the side margins
    // set the dropdown in by 20 px from the bar's edges.
    m_dropdownSlot = new QVBoxLayout;
    m_dropdownSlot->setContentsMargins(20, 0, 20, 0);
    column->addLayout(m_dropdownSlot);

    // The way back of `onChanged`: a query the controller changes by itself also reaches the
    // field.
    fw::ever(m_controller->searchQuery, this, [this](const QString &text) { m_bar->setInitialValue(text); });
    fw::ever(m_controller->searchHint, this, [this](const QString &hint) { m_bar->field()->setPlaceholderText(hint); });
    // The theme is among the triggers because the rows read their colours once, while being built.
    fw::bindView(this,
        { m_controller->showingSearchResults.notifier(), m_controller->searchResults.notifier(),
            ThemeWatch::themeNotifier() },
        [this] { _buildSuggestionsDropdown(); });
    // Suggestions may already be showing when the widget is created, and no change would announce
    // them.
    _buildSuggestionsDropdown();
}

void SearchBarWidget::_buildSuggestionsDropdown()
{
    // Goes before the early return, so that hidden or empty results leave the slot bare; deleting
    // the widget also takes it out of the layout.
    delete m_dropdown;
    m_rows = 0;
    const QList<SearchResultItem> &items = m_controller->searchResults();
    if (!m_controller->showingSearchResults() || items.isEmpty())
        return;
    const bool dark = DesignTokens::isDark();
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 4, 8, 8);
    rows->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->addStretch(1);
    auto *close = new GlyphButton(Icons::close, 18, DictionaryPalette::secondaryText(dark), 28);
    close->setObjectName(QStringLiteral("closeSuggestions"));
    // Only the controller is told; the dropdown goes when the showing flag changes.
    connect(close, &GlyphButton::clicked, this, [this] { m_controller->hideSuggestions(); });
    header->addWidget(close);
    rows->addLayout(header);
    const qsizetype shown = std::min<qsizetype>(items.size(), DictionaryController::maxSuggestions);
    for (qsizetype i = 0; i < shown; ++i) {
        // A copy, because the tap callback keeps the item after this call, when the controller's
        // list may have been replaced.
        const SearchResultItem item = items[i];
        // A line goes above each row but the first: three rows get two lines.
        if (i > 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: %1;").arg(DividerLine::css(dark)));
            rows->addWidget(line);
        }
        auto *row = new SuggestionRow([this, item] {
            fw::fireAndForget(m_controller->selectSearchResult(item), QStringLiteral("SearchBarWidget.select"));
        });
        row->setObjectName(QStringLiteral("suggestionRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 8, 4, 8);
        layout->setSpacing(12);
        const QColor accent
            = item.isSpellSuggestion ? QColor::fromRgba(DictionaryPalette::orange) : DesignTokens::primary();
        QWidget *lead = nullptr;
        if (item.isSpellSuggestion) {
            lead = new GlyphIcon(Icons::spellcheck, 18, accent);
        } else {
            // The number is the place in the whole list, so spelling suggestions use one up: after
            // one at the top, the next word shows 2.
            QLabel *n = MorphologyCardParts::label(QString::number(i + 1), 13, QFont::Bold, accent);
            n->setAlignment(Qt::AlignCenter);
            lead = n;
        }
        // A 32 px circle: the 20 px mark inside 6 px of tint.
        lead->setFixedSize(20, 20);
        // The radius of 16 is half the 32 px side, which turns the square frame into a circle.
        auto *circle = new MorphologyCardFrame(lead, MorphologyCardFrame::Kind::tinted, accent, 16, 6);
        circle->setObjectName(QStringLiteral("suggestionLead"));
        circle->setFixedSize(32, 32);
        layout->addWidget(circle);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleRow = new QHBoxLayout;
        // Title and subtitle keep to one line each, cut with an ellipsis.
        auto *title = new ElidedText(
            item.displayTitle(), AppFont::font(15, QFont::DemiBold), DictionaryPalette::primaryText(dark), 1);
        title->setObjectName(QStringLiteral("suggestionTitle"));
        // The stretch gives the title the width left over, so a long title is cut and the tag
        // beside it keeps its size.
        titleRow->addWidget(title, 1);
        if (item.isSpellSuggestion) {
            QLabel *tag = MorphologyCardParts::label(QStringLiteral(u"拼写建议"), 11, QFont::Medium, accent);
            // A small tag: 6 px beside the text, 2 px above and below.
            auto *chip = new MorphologyCardFrame(tag, MorphologyCardFrame::Kind::tinted, accent, 4, 0);
            chip->setObjectName(QStringLiteral("spellSuggestionTag"));
            chip->layout()->setContentsMargins(6, 2, 6, 2);
            titleRow->addWidget(chip, 0, Qt::AlignVCenter);
        }
        texts->addLayout(titleRow);
        // A spelling suggestion shows a fixed prompt here in place of its own subtitle.
        auto *subtitle = new ElidedText(
            item.isSpellSuggestion ? QStringLiteral(u"点击查询该单词") : item.displaySubtitle(),
            AppFont::font(13, QFont::Normal), DictionaryPalette::secondaryText(dark), 1);
        subtitle->setObjectName(QStringLiteral("suggestionSubtitle"));
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        layout->addWidget(new GlyphIcon(Icons::chevron_right, 18, DictionaryPalette::secondaryText(dark)));
        rows->addWidget(row);
        ++m_rows;
    }
    // Settles the rows first, so that the height read next is that of the finished list.
    rows->activate();
    const int wanted = list->sizeHint().height();
    QScrollArea *scroller = makeTransparentScrollArea(list);
    // At most 40 % of the window's height; the list scrolls inside.
    const int limit = window() ? int(window()->height() * 0.4) : 300;
    // The limit never falls below 160 px. In a window 800 px high it is 320: a 500 px list gets
    // exactly 320 and scrolls, a 200 px list asks for at least 200 and may grow to 320. In a 300
    // px window, 40 % would be 120, so 160 is used.
    scroller->setMaximumHeight(std::max(160, limit));
    scroller->setMinimumHeight(std::min(std::max(160, limit), wanted));
    m_dropdown = MorphologyCardParts::solidCard(scroller);
    m_dropdown->setObjectName(QStringLiteral("suggestionsDropdown"));
    m_dropdownSlot->addWidget(m_dropdown);
}
