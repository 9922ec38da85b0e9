/*
 * Builds the cards that show lists of examples, groups of related words, or a plain paragraph.
 * Each builder fills a column under a heading and hands it to the shared card helper together with
 * an object name. Taps on words go straight to the host's word handler from the inputs. No builder
 * here returns null or decides whether its card is wanted, so the caller must check that there is
 * content first.
 */
#include "modules/dictionary/widgets/dictionary_result_widget.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using ContentUtils = DictionaryResultWidgetUtils;

// Title, icon and object name come from the caller, so one builder can serve several example
// lists. An empty list still gives a card, with the heading alone.
QWidget *DictionaryResultWidgetContentCards::_buildUsageSection(const DictionaryResultInputs &inputs,
    const QString &title, IconName icon, const QList<Example> &items, const QString &name)
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(ContentUtils::heading(icon, title));
    for (const Example &example : items) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The handler gets the tapped run and not the whole sentence: a tap on "дом" in a longer
        // example passes just "дом".
        texts->addWidget(ContentUtils::_buildClickableText(
            example.reroror, 16, QFont::Medium, DictionaryPalette::primaryText(dark), inputs.onWordTap));
        texts->addWidget(ContentUtils::_buildClickableText(
            example.chinese, 14, QFont::Normal, DictionaryPalette::secondaryText(dark), inputs.onWordTap));
        row->addLayout(texts, 1);
        // Only the Reroror sentence is spoken, not its Chinese translation. The text column has
        // the stretch, so the buttons line up at the right edge.
        row->addWidget(ContentUtils::playButton(example.reroror, 32), 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    return ContentUtils::card(inner, name);
}

// The related words are optional and are dereferenced without a test, so the caller must call this
// only for an entry that has them.
QWidget *DictionaryResultWidgetContentCards::_buildRelatedWordsCard(const DictionaryResultInputs &inputs)
{
    const RelatedWords &related = *inputs.entry->relatedWords;
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(ContentUtils::heading(Icons::link, QStringLiteral(u"相关词汇")));
    auto category = [&](const QString &label, const QStringList &words) {
        // An empty group adds neither its label nor a chip row. With two synonyms, no antonyms and
        // one family word, the card shows two labels and three chips.
        if (words.isEmpty())
            return;
        column->addWidget(MorphologyCardParts::label(label, 13, QFont::Normal, DictionaryPalette::secondaryText(dark)));
        auto *chips = new WrapRow(8, 8);
        for (const QString &word : words) {
            auto *chip = new ClickableWord(word, 14, true, inputs.onWordTap, true);
            chips->addWidget(
                MorphologyCardParts::tintedBox(chip, DictionaryPalette::withAlpha(DesignTokens::primary(), 0.1)));
        }
        column->addWidget(chips);
    };
    category(QStringLiteral(u"近义词"), related.synonyms);
    category(QStringLiteral(u"反义词"), related.antonyms);
    category(QStringLiteral(u"同源词"), related.wordFamily);
    return ContentUtils::card(inner, QStringLiteral("relatedWordsCard"));
}

// The text goes in as one wrapping block; it is neither split into bullets nor made tappable.
QWidget *DictionaryResultWidgetContentCards::_buildTextCard(
    const QString &title, IconName icon, const QString &text, const QString &name)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(ContentUtils::heading(icon, title));
    column->addWidget(
        ContentUtils::bodyText(text, 14, QFont::Normal, DictionaryPalette::secondaryText(DesignTokens::isDark())));
    return ContentUtils::card(inner, name);
}
