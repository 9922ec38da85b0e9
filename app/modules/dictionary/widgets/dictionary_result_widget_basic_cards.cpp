/*
 * Builds the first cards of an entry, the main definition and the grammar facts, as trees of Qt
 * widgets made anew on each call. The theme is read while a builder runs, so the colours belong to
 * that moment. The text comes from the entry in the inputs, except the normal forms, which come
 * from the registered controller's analysis. The grammar card calls the normal-forms builder, and
 * both may return null, so a caller must test the result before putting it in a layout. The
 * handlers connected here keep copies of what they need instead of pointing back into the inputs.
 */
#include "modules/dictionary/widgets/dictionary_result_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/feedback/word_feedback_utils.h"
#include "widgets/handwriting/handwriting_display_widget.h"
#include "widgets/outside_text.h"
#include "widgets/word_stress_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using Utils = DictionaryResultWidgetUtils;

// The query type is listed for every entry. The part of speech is optional, so it is tested before
// it is read: an entry that has one gives two lines, an entry without gives one.
QList<QPair<QString, QVariant>> DictionaryResultWidgetBasicCards::reportLines(const DictionaryData &entry)
{
    QList<QPair<QString, QVariant>> lines = { { QStringLiteral(u"查询类型"), entry.type } };
    if (entry.grammar.partOfSpeech)
        lines.append({ QStringLiteral(u"词性"), *entry.grammar.partOfSpeech });
    return lines;
}

// The entry must not be null, since it is dereferenced at once. The card has up to three bands:
// the action row, the words beside the play and favourite buttons, and a handwriting sample for
// Reroror entries.
QWidget *DictionaryResultWidgetBasicCards::_buildMainDefinitionCard(const DictionaryResultInputs &inputs)
{
    const DictionaryData &entry = *inputs.entry;
    const bool dark = DesignTokens::isDark();
    const QString word = DictionaryResultWidget::headword(entry);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    if (entry.grammar.partOfSpeech) {
        QLabel *chip
            = MorphologyCardParts::label(*entry.grammar.partOfSpeech, 12, QFont::Medium, DesignTokens::primary());
        chip->setObjectName(QStringLiteral("partOfSpeechChip"));
        top->addWidget(
            MorphologyCardParts::tintedBox(chip, DictionaryPalette::withAlpha(DesignTokens::primary(), 0.12)));
    }
    // Takes up the free width, so the copy and report buttons stay at the right edge with or
    // without the chip.
    top->addStretch(1);
    top->addWidget(Utils::_buildCopyButton(inputs));
    // The handler runs long after this call, when the reference to the inputs may no longer hold,
    // so it captures its own copy of the entry. The report then describes the entry this card was
    // drawn from, even if the host has moved on to another.
    const DictionaryData snapshot = entry;
    top->addWidget(Utils::_buildHeaderActionButton(
        Icons::flag,
        [snapshot] {
            WordFeedbackUtils::showWordFeedbackDialog(DictionaryResultWidget::headword(snapshot), snapshot.translation,
                snapshot.pronunciation.transcription, std::nullopt, reportLines(snapshot));
        },
        QStringLiteral("reportButton")));
    column->addLayout(top);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    QLabel *head = Utils::bodyText(word, 28, QFont::Bold, DesignTokens::primary());
    head->setObjectName(QStringLiteral("headword"));
    left->addWidget(head);
    // Without a transcription there is no line at all, rather than an empty pair of brackets;
    // "dom" is shown as "[dom]".
    if (!entry.pronunciation.transcription.isEmpty()) {
        QLabel *transcription = Utils::bodyText(QLatin1Char('[') + entry.pronunciation.transcription + QLatin1Char(']'),
            15, QFont::Normal, DictionaryPalette::secondaryText(dark));
        // Starting from the label's own font keeps its size and weight; only the families are
        // replaced.
        QFont mono = transcription->font();
        mono.setFamilies({ QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono") });
        transcription->setFont(mono);
        transcription->setObjectName(QStringLiteral("transcription"));
        left->addWidget(transcription);
    }
    QLabel *translation = Utils::bodyText(entry.translation, 20, QFont::Medium, DictionaryPalette::primaryText(dark));
    translation->setObjectName(QStringLiteral("translation"));
    left->addWidget(translation);
    // The stretch factor gives the spare width to the words, while the button column keeps its
    // natural width.
    body->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(Utils::playButton(word, 40), 0, Qt::AlignHCenter);
    right->addWidget(Utils::_buildFavoriteButton(inputs), 0, Qt::AlignHCenter);
    right->addStretch(1);
    body->addLayout(right);
    column->addLayout(body);

    // The sample is written from the Reroror word itself and not from the headword, which falls
    // back to the query when that word is empty.
    if (DictionaryResultWidget::isRerororEntry(entry)) {
        auto *hand = new QWidget;
        auto *handColumn = new QVBoxLayout(hand);
        handColumn->setContentsMargins(0, 0, 0, 0);
        handColumn->addWidget(MorphologyCardParts::label(
            QStringLiteral(u"手写体演示"), 12, QFont::Normal, DictionaryPalette::secondaryText(dark)));
        handColumn->addWidget(new SimpleHandwritingWidget(entry.rerororWord(), 18));
        QWidget *box
            = MorphologyCardParts::tintedBox(hand, DictionaryPalette::withAlpha(DesignTokens::primary(), 0.06));
        box->setObjectName(QStringLiteral("handwritingBox"));
        column->addWidget(box);
    }
    return Utils::card(inner, QStringLiteral("mainDefinitionCard"));
}

// Null when no controller is registered, when it holds no analysis, or when the analysis lists no
// forms; the grammar card then leaves the line out. From the inputs only the tap handler is used.
QWidget *DictionaryResultWidgetBasicCards::_buildNormalForms(const DictionaryResultInputs &inputs)
{
    auto *controller = fw::Container::instance().tryFind<DictionaryController>();
    const auto analysis = controller ? controller->morphologyAnalysis()() : nullptr;
    if (!analysis || analysis->analysis.normalForms.normalForms.isEmpty())
        return nullptr;
    const bool dark = DesignTokens::isDark();
    // The link handler keeps this list, because the analysis pointer is local and may be the last
    // one to hold the result.
    const QStringList forms = analysis->analysis.normalForms.normalForms;
    QString html = QStringLiteral(u"单词原形: ").toHtmlEscaped();
    QColor underline = DictionaryPalette::primaryText(dark);
    underline.setAlphaF(0.6);
    for (qsizetype i = 0; i < forms.size(); ++i) {
        if (i > 0)
            html += QStringLiteral(", ");
        // The link carries the position and not the word, so no form has to be encoded in a URL:
        // "дом" and "домой" get "f:0" and "f:1". The three-argument arg() fills its places in one
        // pass, so a "%1" inside a form would stay as text. Forms must be escaped here, since the
        // label reads the whole string as markup.
        html += QStringLiteral("<a href=\"f:%1\" style=\"color:%2; text-decoration: underline;\">%3</a>")
                    .arg(QString::number(i), DictionaryPalette::primaryText(dark).name(), forms[i].toHtmlEscaped());
    }
    QLabel *label = Utils::bodyText(QString(), 14, QFont::Normal, DictionaryPalette::primaryText(dark));
    OutsideText::useAppMarkup(label);
    label->setText(html);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    label->setObjectName(QStringLiteral("normalForms"));
    auto tap = inputs.onWordTap;
    QObject::connect(label, &QLabel::linkActivated, label, [forms, tap](const QString &href) {
        // Drops the two characters "f:", so "f:1" gives 1 and the second form. A tap does nothing
        // when the host gave no handler or the position is outside the list.
        const int i = href.mid(2).toInt();
        if (tap && i >= 0 && i < forms.size())
            tap(forms[i]);
    });
    return label;
}

// Null means that the entry has no grammar facts and gets no card. The test stands before the
// first widget is made, so a null return leaves no parentless widget behind.
QWidget *DictionaryResultWidgetBasicCards::_buildGrammarCard(const DictionaryResultInputs &inputs)
{
    const DictionaryData &entry = *inputs.entry;
    const Grammar &g = entry.grammar;
    if (!g.partOfSpeech && !g.gender && !g.grammaticalCase)
        return nullptr;
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(Utils::heading(Icons::school, QStringLiteral(u"语法信息")));
    // Captures by reference, so it may be called only inside this function. Each call adds one
    // tinted box, and the order of calls is the order on the card.
    auto field = [&](const QString &label, const QString &value) {
        QLabel *text = Utils::bodyText(
            label + QStringLiteral(": ") + value, 14, QFont::Normal, DictionaryPalette::primaryText(dark));
        column->addWidget(
            MorphologyCardParts::tintedBox(text, DictionaryPalette::withAlpha(DesignTokens::primary(), 0.06)));
    };
    if (g.partOfSpeech)
        field(QStringLiteral(u"词性"), *g.partOfSpeech);
    if (g.gender)
        field(QStringLiteral(u"性别"), *g.gender);
    if (DictionaryResultWidget::isRerororEntry(entry)) {
        // The normal forms follow the pipeline's result: the host rebuilds on its change.
        if (QWidget *forms = _buildNormalForms(inputs))
            column->addWidget(forms);
        // The stress box is added for every Reroror entry, also when there were no normal forms to
        // show above it.
        auto *stress = new QWidget;
        auto *stressColumn = new QVBoxLayout(stress);
        stressColumn->setContentsMargins(0, 0, 0, 0);
        auto *line = new QHBoxLayout;
        QLabel *title = MorphologyCardParts::label(QStringLiteral(u"重音标注: ") + entry.rerororWord(), 14,
            QFont::Medium, DictionaryPalette::primaryText(dark));
        line->addWidget(title, 1);
        line->addWidget(Utils::playButton(entry.rerororWord(), 28));
        stressColumn->addLayout(line);
        WordStressWidget::Params params;
        params.word = entry.rerororWord();
        params.fontSize = 16;
        params.showCopyButton = true;
        params.showLoading = false;
        stressColumn->addWidget(new WordStressWidget(params));
        QWidget *box
            = MorphologyCardParts::tintedBox(stress, DictionaryPalette::withAlpha(DesignTokens::primary(), 0.06));
        box->setObjectName(QStringLiteral("stressBox"));
        column->addWidget(box);
    }
    return Utils::card(inner, QStringLiteral("grammarCard"));
}
