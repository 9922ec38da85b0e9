/*
 * Fills a scrolling column from an observable list of results: a header and one card for each
 * result, or a notice when the list is empty. A change of the results, the theme or the query
 * rebuilds the whole column, so cards are not updated in place. The query is only text for the
 * header; no search starts here. A click on a card passes its own copy of the result to the
 * callback given at construction.
 */
#include "modules/dictionary/widgets/search_results_list_widget.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

/// A card that runs its action on a click anywhere inside it.
class ResultRowCard : public QWidget {
public:
    ResultRowCard(QWidget *inner, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(MorphologyCardParts::solidCard(inner));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, and only if the pointer is still inside, so dragging off the card before
    // letting go cancels the click. A child that accepts mouse events would keep them from
    // reaching the card.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// The height is capped, not fixed, so short text still takes one line. With a line spacing of 20
// px the cap is 42 px, and text past it is not shown.
QLabel *resultTwoLines(const QString &text, qreal size, int weight, const QColor &colour)
{
    QLabel *label = MorphologyCardParts::label(text, size, weight, colour);
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
    return label;
}

} // namespace

// The order of the tests is part of the result. Latin text is matched in lower case, and a text
// that fits no test, such as "prep.", turns grey.
QColor SearchResultsListWidget::getColorForPartOfSpeech(const QString &pos)
{
    const QString lower = pos.toLower();
    if (pos.contains(QStringLiteral(u"名词")) || lower.contains(QLatin1Char('n')))
        return QColor::fromRgba(DictionaryPalette::green);
    if (pos.contains(QStringLiteral(u"动词")))
        return QColor::fromRgba(DictionaryPalette::red);
    // This test and the next have to come before the one for a single v: "adjective" and "adv."
    // both contain that letter and would turn red, as "vt." does.
    if (lower.contains(QStringLiteral("adj")))
        return QColor::fromRgba(DictionaryPalette::blue);
    if (lower.contains(QStringLiteral("adv")))
        return QColor::fromRgba(DictionaryPalette::orange);
    if (lower.contains(QLatin1Char('v')))
        return QColor::fromRgba(DictionaryPalette::red);
    if (pos.contains(QStringLiteral(u"形容词")))
        return QColor::fromRgba(DictionaryPalette::blue);
    if (pos.contains(QStringLiteral(u"副词")))
        return QColor::fromRgba(DictionaryPalette::orange);
    return QColor::fromRgba(DictionaryPalette::grey);
}

// The results are kept by reference, so the list has to outlive this widget; the callback and the
// query are its own copies.
SearchResultsListWidget::SearchResultsListWidget(const fw::ObservableList<SearchResultItem> &results,
    std::function<void(const SearchResultItem &)> onResultSelected, QString query, QWidget *parent)
    : QWidget(parent), m_results(results), m_onResultSelected(std::move(onResultSelected)), m_query(std::move(query))
{
    setObjectName(QStringLiteral("SearchResultsListWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(10);
    outer->addWidget(makeTransparentScrollArea(content));
    fw::bindView(this, { results.notifier(), ThemeWatch::themeNotifier() }, [this] { _rebuild(); });
    _rebuild();
}

// Changes only the quoted text in the header; new results arrive through the observable list. The
// same query returns early and spares a rebuild.
void SearchResultsListWidget::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    _rebuild();
}

void SearchResultsListWidget::_rebuild()
{
    // Both branches below add their own content and stretches, so the column has to be emptied
    // first.
    MorphologyCardParts::clearSlot(m_column);
    const bool dark = DesignTokens::isDark();
    const QList<SearchResultItem> &items = m_results();
    m_rows = 0;
    if (items.isEmpty()) {
        m_column->addStretch(1);
        m_column->addWidget(
            new GlyphIcon(Icons::search_off, 64, DictionaryPalette::secondaryText(dark)), 0, Qt::AlignHCenter);
        m_column->addWidget(MorphologyCardParts::label(QStringLiteral(u"未找到相关词汇"), 16, QFont::DemiBold,
                                DictionaryPalette::primaryText(dark)),
            0, Qt::AlignHCenter);
        m_column->addWidget(MorphologyCardParts::label(QStringLiteral(u"请检查拼写或尝试其他关键词"), 13, QFont::Normal,
                                DictionaryPalette::secondaryText(dark)),
            0, Qt::AlignHCenter);
        // One part of the spare height above and two below hold the notice a little above the
        // middle.
        m_column->addStretch(2);
        return;
    }
    auto *header = new QHBoxLayout;
    auto *pill = new QWidget;
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->addWidget(new GlyphIcon(Icons::search, 16, DesignTokens::primary()));
    QLabel *count = MorphologyCardParts::label(
        QStringLiteral(u"找到 %1 个相关词汇").arg(items.size()), 13, QFont::Medium, DesignTokens::primary());
    count->setObjectName(QStringLiteral("resultsCount"));
    pillRow->addWidget(count);
    header->addWidget(
        MorphologyCardParts::tintedBox(pill, DictionaryPalette::withAlpha(DesignTokens::primary(), 0.12)));
    QLabel *query = MorphologyCardParts::label(QStringLiteral("\"") + m_query + QStringLiteral("\""), 13, QFont::Normal,
        DictionaryPalette::secondaryText(dark));
    query->setObjectName(QStringLiteral("resultsQuery"));
    // The query takes the rest of the width, which keeps the count at its own size on the left.
    header->addWidget(query, 1);
    m_column->addLayout(header);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SearchResultItem item = items[i];
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        QLabel *badge = MorphologyCardParts::label(
            QString::number(i + 1), 13, QFont::Bold, QColor::fromRgba(DictionaryPalette::white));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(28, 28);
        // Held at the top, so the number stays beside the first line when the title wraps.
        row->addWidget(MorphologyCardParts::tintedBox(badge, DesignTokens::primary()), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *titleRow = new QHBoxLayout;
        titleRow->addWidget(
            resultTwoLines(item.displayTitle(), 16, QFont::Bold, DictionaryPalette::primaryText(dark)), 1);
        // The field is optional, so both a missing and an empty value leave the tag out.
        if (item.partOfSpeech && !item.partOfSpeech->isEmpty()) {
            const QColor colour = getColorForPartOfSpeech(*item.partOfSpeech);
            QLabel *tag = MorphologyCardParts::label(*item.partOfSpeech, 11, QFont::Medium, colour);
            tag->setObjectName(QStringLiteral("posTag"));
            titleRow->addWidget(MorphologyCardParts::tintedBox(tag, DictionaryPalette::withAlpha(colour, 0.15)));
        }
        texts->addLayout(titleRow);
        texts->addWidget(
            resultTwoLines(item.displaySubtitle(), 13, QFont::Normal, DictionaryPalette::secondaryText(dark)));
        if (item.pronunciation && !item.pronunciation->isEmpty()) {
            QLabel *p = MorphologyCardParts::label(
                *item.pronunciation, 12, QFont::Normal, DictionaryPalette::secondaryText(dark));
            // font() returns a const reference, so a copy is changed and set back.
            QFont italic = p->font();
            italic.setItalic(true);
            p->setFont(italic);
            texts->addWidget(p);
        }
        row->addLayout(texts, 1);
        row->addWidget(
            new GlyphIcon(Icons::chevron_right, 20, DictionaryPalette::secondaryText(dark)), 0, Qt::AlignVCenter);
        // A local copy lets the card hold the callback itself and not a pointer to this widget;
        // with an empty one, clicks have no effect.
        auto select = m_onResultSelected;
        auto *card = new ResultRowCard(inner, [select, item] {
            if (select)
                select(item);
        });
        card->setObjectName(QStringLiteral("resultRow"));
        m_column->addWidget(card);
        ++m_rows;
    }
    // Takes the leftover height, so a few cards stay at the top instead of spreading over the
    // column.
    m_column->addStretch(1);
}
