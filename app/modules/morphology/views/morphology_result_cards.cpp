/*
 * Turns finished analysis results into cards, one constructor per kind of result. A card reads its
 * result while it is being built, so showing a new result means building a new card. Shared
 * helpers lay out the header and fit a frame into the card, and _groupCells turns the flat list of
 * declension cells into table rows. The adjective and verb cards show a note in place of a table.
 * The root card also sends something back: it hands the paired verb to the host's callback.
 */
#include "modules/morphology/views/morphology_result_cards.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/morphology/views/morphology_analysis_styles.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "modules/morphology/views/morphology_chip.h"
#include "utils/morphology_translator.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/wrap_row.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Parts = MorphologyCardParts;

// The card adds no margin of its own; the frame fills it edge to edge and becomes its child
// through the layout.
void resultCardsFill(QWidget *card, QWidget *frame)
{
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

/// Icon tile, title and a subtitle line under it, with an optional widget at the right end.
QHBoxLayout *resultCardsHeader(
    IconName icon, const QColor &colour, const QString &title, const QString &subtitle, QWidget *trailing = nullptr)
{
    const bool dark = DesignTokens::isDark();
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(Parts::iconTile(icon, colour));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = Parts::label(title, 16, QFont::Bold, DesignTokens::mainText(dark));
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    texts->addWidget(titleLabel);
    // An empty subtitle adds no label, so no blank text row is left beneath the title.
    if (!subtitle.isEmpty())
        texts->addWidget(Parts::label(subtitle, 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    // The texts take the spare width, which pushes a trailing widget to the right end. The
    // returned row has no parent until the caller adds it to a layout.
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
    return row;
}

/// The header of a word form card over one centred note, for the tables the core view shows.
void resultCardsNoteCard(QWidget *card, IconName icon, QRgb accent, const QString &title, const QString &normalForm,
    const QString &pos, QLabel *note)
{
    // The note arrives already styled and without a parent; adding it to the column hands it over
    // to the card.
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(resultCardsHeader(icon, QColor::fromRgba(accent), title,
        QStringLiteral(u"原形: ") + normalForm + QStringLiteral(u" | 词性: ") + pos));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    resultCardsFill(card, Parts::frostedCard(inner));
}

} // namespace

bool DeclensionResultCard::isPronoun(const QString &pos)
{
    // Matching is by lower-cased substring, so a tag such as NPRON counts as well as the Chinese
    // and Russian words. An empty string matches none of them, and the card then uses its noun
    // title.
    const QString lower = pos.toLower();
    return lower.contains(QStringLiteral("pron")) || lower.contains(QStringLiteral(u"代词"))
        || lower.contains(QStringLiteral(u"местоимение"));
}

// Collects the cells by case and number, then flattens each case into one row. For example
// nomn/sing стол, gent/sing стола and nomn/plur столы give a nomn row with стол and столы and a
// gent row with стола and "-". A cell without a case goes into a row keyed 未知.
QList<_DeclensionRowData> DeclensionResultCard::_groupCells(const QList<DeclensionCell> &cells)
{
    const QString unknown = QStringLiteral(u"未知");
    // A QHash has no dependable order, so this list records each case once, at its first
    // appearance.
    QStringList order;
    QHash<QString, QHash<QString, QString>> groups;
    for (const DeclensionCell &cell : cells) {
        const QString caseKey = cell.grammaticalCase.value_or(unknown);
        const QString numberKey = cell.number.value_or(unknown);
        if (!groups.contains(caseKey))
            order.append(caseKey);
        // insert overwrites, so when the same case and number occur twice the later form wins.
        groups[caseKey].insert(numberKey, cell.form);
    }
    // A stable sort keeps cases of equal rank in the order of their first appearance.
    std::stable_sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
        return MorphologyTranslator::getCaseOrder(a) < MorphologyTranslator::getCaseOrder(b);
    });
    // A number may be spelt in several ways, so the keys are tried from left to right and the
    // first one present wins, even if its form is empty. With just "sing" stored, "singular" and
    // 单数 miss and "sing" supplies the form; if all three miss, the result is a dash.
    const auto pick = [](const QHash<QString, QString> &inner, std::initializer_list<const char16_t *> keys) {
        for (const char16_t *key : keys) {
            const auto it = inner.constFind(QString::fromUtf16(key));
            if (it != inner.constEnd())
                return it.value();
        }
        return QStringLiteral("-");
    };
    QList<_DeclensionRowData> rows;
    for (const QString &caseKey : order) {
        const QHash<QString, QString> &inner = groups[caseKey];
        rows.append(
            { caseKey, pick(inner, { u"singular", u"单数", u"sing" }), pick(inner, { u"plural", u"复数", u"plur" }) });
    }
    return rows;
}

DeclensionResultCard::DeclensionResultCard(const DeclensionResult &result, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeclensionResultCard"));
    const bool dark = DesignTokens::isDark();
    const bool pronoun = isPronoun(result.pos);
    // The pronoun test picks the title here and the header icon further down; whatever it does not
    // recognise is presented as a noun.
    m_title = pronoun ? QStringLiteral(u"代词全变格") : QStringLiteral(u"名词全变格");
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *tag = new MorphologyChip(result.normalForm, MorphologyChip::Look::tag);
    column->addLayout(resultCardsHeader(pronoun ? Icons::auto_awesome_motion : Icons::account_tree,
        DesignTokens::primary(), m_title, QStringLiteral(u"词性: ") + result.pos, tag));
    // With no cells the card is just its header, without an empty grid or a box around it.
    if (!result.cells.isEmpty()) {
        auto *table = new QWidget;
        table->setObjectName(QStringLiteral("declensionTable"));
        auto *grid = new QGridLayout(table);
        grid->setContentsMargins(12, 8, 12, 8);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        const QStringList heads{ QStringLiteral(u"格位"), QStringLiteral(u"单数形式"), QStringLiteral(u"复数形式") };
        // Stretch factors of 2, 3 and 3 give the case column about a quarter of the width and the
        // two form columns equal shares.
        const int weights[] = { 2, 3, 3 };
        for (int c = 0; c < 3; ++c) {
            grid->addWidget(Parts::label(heads[c], 12, QFont::Normal, DesignTokens::secondaryText(dark)), 0, c);
            grid->setColumnStretch(c, weights[c]);
        }
        // Row 0 holds the headings. Each case then uses two grid rows, a divider and its forms:
        // the first case takes rows 1 and 2, the second 3 and 4. That is why r advances once after
        // the divider and once after the labels.
        int r = 1;
        for (const _DeclensionRowData &row : _groupCells(result.cells)) {
            auto *line = new QWidget;
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette pal = line->palette();
            pal.setColor(QPalette::Window, DesignTokens::divider(dark));
            line->setPalette(pal);
            grid->addWidget(line, r++, 0, 1, 3);
            // The key is translated for display alone; grouping and sorting worked on the raw
            // value.
            grid->addWidget(Parts::label(MorphologyTranslator::translateGrammeme(row.caseKey), 14, QFont::DemiBold,
                                DesignTokens::primary()),
                r, 0);
            grid->addWidget(Parts::label(row.singular, 14, QFont::Normal, DesignTokens::mainText(dark), true), r, 1);
            grid->addWidget(Parts::label(row.plural, 14, QFont::Normal, DesignTokens::mainText(dark), true), r, 2);
            ++r;
        }
        column->addWidget(Parts::tintedBox(table, DesignTokens::secondaryText(dark)));
    }
    resultCardsFill(this, Parts::frostedCard(inner));
}

AdjectiveDeclensionResultCard::AdjectiveDeclensionResultCard(const AdjectiveDeclensionResult &result, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AdjectiveDeclensionResultCard"));
    // The card reads just the base form and the part of speech from its result; this fixed text
    // stands where a table would be.
    QLabel *note = Parts::label(QStringLiteral(u"详细变格数据加载中..."), 12, QFont::Normal,
        DesignTokens::secondaryText(DesignTokens::isDark()));
    resultCardsNoteCard(this, Icons::palette, MorphologyPalette::adjectiveAccent, QStringLiteral(u"形容词变格分析"),
        result.normalForm, result.pos, note);
}

VerbConjugationResultCard::VerbConjugationResultCard(const VerbConjugationResult &result, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VerbConjugationResultCard"));
    QLabel *note = Parts::label(QStringLiteral(u"详细变位表已在核心视图中加载"), 12, QFont::Normal,
        withOpacity(DesignTokens::secondaryText(DesignTokens::isDark()), 0.7));
    // The font is read back after label has set it, so italics are added on top of the weight
    // chosen there.
    QFont italic = note->font();
    italic.setItalic(true);
    AppFont::setScaledFont(note, italic, 12);
    resultCardsNoteCard(this, Icons::sync_alt, MorphologyPalette::verbAccent, QStringLiteral(u"动词全变位分析"),
        result.normalForm, result.pos, note);
}

ComprehensiveChangesResultCard::ComprehensiveChangesResultCard(
    const ComprehensiveChangesResult &result, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ComprehensiveChangesResultCard"));
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::analytics, 22, DesignTokens::primary()));
    head->addWidget(Parts::label(QStringLiteral(u"全面变化"), 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(head);
    column->addWidget(
        Parts::label(QStringLiteral(u"原形: ") + result.normalForm, 14, QFont::Normal, DesignTokens::mainText(dark)));
    column->addWidget(
        Parts::label(QStringLiteral(u"词性: ") + result.pos, 14, QFont::Normal, DesignTokens::mainText(dark)));
    resultCardsFill(this, Parts::solidCard(inner));
}

RootAspectAnalysisResultCard::RootAspectAnalysisResultCard(
    const RootAspectAnalysisResult &result, std::function<void(const QString &)> onRequery, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RootAspectAnalysisResultCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Leaving here also protects the first() call below, which needs a non-empty list. A card that
    // has hidden itself takes no room in the host's layout and is not shown along with its parent.
    if (result.rootAnalysis.isEmpty()) {
        hide();
        return;
    }
    const RootAspectAnalysis &reading = result.rootAnalysis.first();
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::eco, 22, primary));
    head->addWidget(Parts::label(QStringLiteral(u"词根分析"), 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(head);

    auto *rootRows = new QWidget;
    auto *rows = new QVBoxLayout(rootRows);
    rows->setContentsMargins(0, 0, 0, 0);
    const struct {
        IconName icon;
        QString text;
    } lines[] = { { Icons::park, QStringLiteral(u"词根: ") + reading.root },
        { Icons::account_tree, QStringLiteral(u"词干: ") + reading.stem } };
    for (const auto &line : lines) {
        auto *row = new QHBoxLayout;
        row->addWidget(new GlyphIcon(line.icon, 18, primary));
        row->addWidget(Parts::label(line.text, 14, QFont::Normal, DesignTokens::mainText(dark), true), 1);
        rows->addLayout(row);
    }
    column->addWidget(Parts::tintedBox(rootRows, primary));

    // The aspect is optional. Without it the whole box is left out, including any pair, because
    // the pair is nested inside.
    if (reading.aspect) {
        auto *aspect = new QWidget;
        auto *aspectColumn = new QVBoxLayout(aspect);
        aspectColumn->setContentsMargins(0, 0, 0, 0);
        auto *current = new QHBoxLayout;
        current->addWidget(Parts::iconTile(Icons::check_circle, primary, 34));
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            Parts::label(QStringLiteral(u"当前动词体"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
        // Exactly "perf" reads as 完成体; any other value, "impf" included, reads as 未完成体.
        texts->addWidget(Parts::label(
            *reading.aspect == QLatin1String("perf") ? QStringLiteral(u"完成体") : QStringLiteral(u"未完成体"), 15,
            QFont::DemiBold, DesignTokens::mainText(dark)));
        current->addLayout(texts, 1);
        aspectColumn->addLayout(current);
        if (reading.aspectPair) {
            const AspectPair pair = *reading.aspectPair;
            auto *line = new QWidget;
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette pal = line->palette();
            pal.setColor(QPalette::Window, DesignTokens::divider(dark));
            line->setPalette(pal);
            aspectColumn->addWidget(line);
            auto *pairRow = new QHBoxLayout;
            pairRow->addWidget(Parts::iconTile(Icons::swap_horiz, primary, 34));
            auto *pairTexts = new QVBoxLayout;
            pairTexts->addWidget(
                Parts::label(QStringLiteral(u"配对体"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
            const QString name
                = pair.aspect == QLatin1String("perf") ? QStringLiteral(u"完成体") : QStringLiteral(u"未完成体");
            // The word is copied into the callback because the chip lives on after the
            // constructor, when the result may be gone. The check inside matters because calling
            // an empty std::function throws.
            auto *link = new MorphologyChip(
                name + QStringLiteral(": ") + pair.word, MorphologyChip::Look::word, [onRequery, word = pair.word] {
                    if (onRequery)
                        onRequery(word);
                });
            link->setObjectName(QStringLiteral("pairLink"));
            auto *linkRow = new QHBoxLayout;
            linkRow->addWidget(link);
            // The stretch takes up the spare width, so the chip stays as wide as its text and the
            // space beside it does not react to taps.
            linkRow->addStretch(1);
            pairTexts->addLayout(linkRow);
            pairRow->addLayout(pairTexts, 1);
            auto *search = new GlyphButton(Icons::search, 20, primary, 36);
            search->setObjectName(QStringLiteral("pairSearch"));
            search->setToolTip(QStringLiteral(u"查询配对体"));
            // The button sends the same word as the chip. Passing the button as the context object
            // ends the connection together with it.
            QObject::connect(search, &GlyphButton::clicked, search, [onRequery, word = pair.word] {
                if (onRequery)
                    onRequery(word);
            });
            pairRow->addWidget(search);
            aspectColumn->addLayout(pairRow);
        }
        column->addWidget(Parts::tintedBox(aspect, primary));
    }
    // An empty list drops the heading together with the chips.
    if (!reading.grammemes.isEmpty()) {
        column->addWidget(
            Parts::label(QStringLiteral(u"语法特征"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
        auto *chips = new WrapRow(6, 6);
        // These chips get no callback, so they have no hand cursor and do nothing on release.
        for (const QString &g : reading.grammemes)
            chips->addWidget(new MorphologyChip(g, MorphologyChip::Look::small));
        column->addWidget(chips);
    }
    layout->addWidget(Parts::solidCard(inner));
}
