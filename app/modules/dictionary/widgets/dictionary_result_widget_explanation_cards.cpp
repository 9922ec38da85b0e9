/*
 * Builds the cards that explain an entry at length: the sectioned explanation, the sentence
 * analysis and the morphology section. The explanation card turns each text that is present into a
 * tinted section, and the section splits that text into bullets. The sentence card lists labelled
 * texts and leaves out empty ones. The morphology section takes its data from the registered
 * controller instead of the entry, and is the one builder here that may return null.
 */
#include "modules/dictionary/widgets/dictionary_result_widget.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_analysis_widget.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

using ExplanationUtils = DictionaryResultWidgetUtils;

// Cuts text at line breaks, semicolons of both widths and the Chinese full stop, then trims each
// piece and drops the blank ones. "含义一；含义二。" splits into two pieces and an empty tail, and so
// gives two bullets. An empty text gives an empty list. The Latin full stop is no separator, so
// "3.5" stays whole.
QStringList DictionaryResultWidgetExplanationCards::_splitToBullets(const QString &text)
{
    // Static, so the pattern is built on the first call and shared by later ones. The plus makes a
    // run of separators count as one cut.
    static const QRegularExpression separators(QStringLiteral(u"[\n；;。]+"));
    QString normalised = text;
    // Carriage returns become line feeds first because the pattern knows only the latter; "\r\n"
    // turns into two line feeds, which still make a single cut.
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList bullets;
    for (const QString &piece : normalised.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            bullets.append(trimmed);
    }
    return bullets;
}

namespace {

// The accent colours the icon and the bullet marks, and in a faint tint the box behind them, so
// one colour sets a section apart.
QWidget *explanationSection(const QColor &accent, const QString &text, IconName icon, const QString &title)
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(icon, 18, accent));
    header->addWidget(MorphologyCardParts::label(title, 14, QFont::DemiBold, DictionaryPalette::primaryText(dark)), 1);
    column->addLayout(header);
    for (const QString &bullet : DictionaryResultWidgetExplanationCards::_splitToBullets(text)) {
        auto *row = new QHBoxLayout;
        // Aligned to the top so that the mark stays beside the first line when the bullet's text
        // wraps.
        row->addWidget(MorphologyCardParts::label(QStringLiteral(u"•"), 14, QFont::Bold, accent), 0, Qt::AlignTop);
        QLabel *line = ExplanationUtils::bodyText(bullet, 14, QFont::Normal, DictionaryPalette::primaryText(dark));
        line->setObjectName(QStringLiteral("bullet"));
        row->addWidget(line, 1);
        column->addLayout(row);
    }
    return MorphologyCardParts::tintedBox(inner, DictionaryPalette::withAlpha(accent, 0.08));
}

} // namespace

// Needs an entry whose explanation is present, as the optional is read without a test. An
// explanation with just a usage guide gives a card with the heading and one section.
QWidget *DictionaryResultWidgetExplanationCards::_buildAIExplanationCard(const DictionaryResultInputs &inputs)
{
    const AIExplanation &a = *inputs.entry->aiExplanation;
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(ExplanationUtils::heading(Icons::lightbulb, QStringLiteral(u"详细解释")));
    struct Section {
        QString text;
        QColor accent;
        IconName icon;
        QString title;
    };
    // The order of this table is the order on the card. fromRgba() keeps the alpha part of a
    // palette number, which the plain QColor constructor from such a number would ignore.
    const Section sections[] = {
        { a.detailedMeaning, DesignTokens::primary(), Icons::menu_book, QStringLiteral(u"详细含义") },
        { a.usageGuide, QColor::fromRgba(DictionaryPalette::chineseGreen), Icons::rule, QStringLiteral(u"使用指南") },
        { a.learningTips, QColor::fromRgba(DictionaryPalette::tipsOrange), Icons::lightbulb_outline,
            QStringLiteral(u"学习技巧") },
        { a.commonMistakes, QColor::fromRgba(DictionaryPalette::mistakeRed), Icons::error_outline,
            QStringLiteral(u"常见错误") },
    };
    for (const Section &s : sections) {
        if (!s.text.isEmpty())
            column->addWidget(explanationSection(s.accent, s.text, s.icon, s.title));
    }
    return ExplanationUtils::card(inner, QStringLiteral("aiExplanationCard"));
}

// The sentence analysis must be present in the entry; it is dereferenced without a test.
QWidget *DictionaryResultWidgetExplanationCards::_buildSentenceAnalysisCard(const DictionaryResultInputs &inputs)
{
    const SentenceAnalysis &s = *inputs.entry->sentenceAnalysis;
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(ExplanationUtils::heading(Icons::analytics, QStringLiteral(u"句子分析")));
    auto item = [&](const QString &label, const QString &text) {
        if (text.isEmpty())
            return;
        column->addWidget(MorphologyCardParts::label(label, 14, QFont::Medium, DictionaryPalette::primaryText(dark)));
        column->addWidget(ExplanationUtils::bodyText(text, 14, QFont::Normal, DictionaryPalette::secondaryText(dark)));
    };
    item(QStringLiteral(u"句子结构"), s.structure);
    item(QStringLiteral(u"语法分析"), s.grammarAnalysis);
    item(QStringLiteral(u"直译"), s.directTranslation);
    // Joining comes before the emptiness test inside the helper: no idioms give an empty string
    // and so no label, while two are shown on one line with a comma between.
    item(QStringLiteral(u"惯用表达"), s.idiomsExplained.join(QStringLiteral(", ")));
    return ExplanationUtils::card(inner, QStringLiteral("sentenceAnalysisCard"));
}

// Shows the analysis the controller holds at the moment of the call. A later result does not reach
// this widget through the pointer passed here; the column key holds the analysis pointers, so a
// new result asks for a new column.
QWidget *DictionaryResultWidgetExplanationCards::_buildMorphologySection(const DictionaryResultInputs &inputs)
{
    auto *controller = fw::Container::instance().tryFind<DictionaryController>();
    const auto analysis = controller ? controller->morphologyAnalysis()() : nullptr;
    // Without a controller the analysis is null too, so past this test the controller can be used
    // without a check of its own.
    if (!analysis)
        return nullptr;
    auto *widget = new MorphologyAnalysisWidget(analysis, controller->rootAspectAnalysis()(), inputs.onWordTap);
    return ExplanationUtils::card(widget, QStringLiteral("morphologySection"));
}
