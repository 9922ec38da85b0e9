/*
 * Draws the grammar check that follows a translation as one panel: a loading row, the graded
 * result or nothing. The card keeps no result of its own; _rebuild runs on changes of the
 * controller's three grammar observables or of the theme, clears the column and draws the state
 * again from scratch. m_shows remembers the state last drawn, which lets _rebuild animate real
 * changes only. The helpers above the class's methods build the score tiles, the error rows and
 * the chip that copies the corrected text.
 */
#include "modules/translate/widgets/translate_grammar_card.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/observable.h"
#include "modules/text_check/text_check_palette.h"
#include "modules/text_check/widgets/text_tool_parts.h"
#include "modules/translate/translate_controller.h"
#include "modules/translate/translate_palette.h"
#include "utils/toast_utils.h"
#include "widgets/fade_rise.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/outside_text.h"
#include "widgets/rounded_panel.h"
#include "widgets/tinted_glyph_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

namespace Parts = TextToolParts;

// Rounds to the nearest whole number, halves away from zero: 84.5 reads "85". NaN and infinity
// read "0", since lround has no usable result for them.
QString grammarCardRounded(double score)
{
    return std::isfinite(score) ? QString::number(std::lround(score)) : QStringLiteral("0");
}

// A score that is not finite takes the band of 0, in line with the "0" that grammarCardRounded
// prints for it.
QColor grammarCardBand(double score)
{
    // Not a number falls to red with every failed comparison.
    return std::isfinite(score) ? TextCheckPalette::scoreBand(score) : TextCheckPalette::scoreBand(0);
}

// The number and the tile take the same band colour, so each tile is coloured by its own score.
QWidget *grammarCardScoreTile(const QString &caption, double score, qreal numberSize, bool dark)
{
    const QColor band = grammarCardBand(score);
    QVBoxLayout *column = nullptr;
    RoundedPanel *tile = Parts::tintedBox(band, dark ? 0.16 : 0.10, 14, &column, 10);
    column->setSpacing(2);
    QLabel *number = Parts::label(grammarCardRounded(score), numberSize, QFont::Black, band, false);
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    QLabel *label = Parts::label(caption, 12, QFont::Normal, DesignTokens::secondaryText(dark), false);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return tile;
}

/// A chip that copies: a small tappable pill.
class GrammarCardCopyChip : public QWidget {
public:
    // The text is held by value, because the data in _buildResult is a local that is gone by the
    // time of the click.
    GrammarCardCopyChip(QString text, bool dark) : m_text(std::move(text))
    {
        setObjectName(QStringLiteral("translateGrammarCopy"));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 10, 2);
        row->setSpacing(4);
        row->addWidget(new GlyphIcon(Icons::content_copy, 14, TranslatePalette::correction()));
        row->addWidget(
            Parts::label(QStringLiteral("复制"), 12, QFont::DemiBold, TranslatePalette::correction(), false));
        QColor ground = TranslatePalette::correction();
        ground.setAlphaF(dark ? 0.2 : 0.12);
        // A plain widget subclass paints a style sheet background only with this attribute. The
        // object name is what the selector matches, as the class has no Q_OBJECT and so reports
        // itself to Qt as QWidget.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(
            QStringLiteral("GrammarCardCopyChip, QWidget#translateGrammarCopy { background: %1; border-radius: 10px; }")
                .arg(Parts::css(ground)));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on a left release inside the chip, so a press can be cancelled by dragging off it
        // before letting go.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        QGuiApplication::clipboard()->setText(m_text);
        ToastUtils::showSuccess(QStringLiteral("修正文本已复制"));
    }

private:
    QString m_text;
};

QWidget *grammarCardErrorRow(const TextError &error, bool dark)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("translateGrammarError"));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    // Every type other than "grammar" is shown as a spelling error, an unknown one included.
    const bool grammar = error.errorType == QLatin1String("grammar");
    const QColor colour = grammar ? TranslatePalette::grammarError() : TranslatePalette::spellingError();
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    QWidget *tag = Parts::chip(grammar ? QStringLiteral("语法") : QStringLiteral("拼写"), colour, 11);
    tag->setObjectName(QStringLiteral("translateGrammarTag"));
    line->addWidget(tag, 0, Qt::AlignTop);
    // One line of rich text: the wrong fragment struck through, an arrow, the correction in bold.
    auto *text = new QLabel;
    text->setObjectName(QStringLiteral("translateGrammarFix"));
    OutsideText::useAppMarkup(text);
    text->setWordWrap(true);
    AppFont::setScaledFont(text, 14);
    // Both fragments are escaped, so a "<" in them shows as a character and not as markup. The
    // single arg call with all five values fills them in one pass, so a "%1" inside a fragment is
    // left as it stands.
    text->setText(QStringLiteral("<span style=\"color:%1; text-decoration: line-through;\">%2</span>"
                                 "<span style=\"color:%3;\">&nbsp;&nbsp;→&nbsp;&nbsp;</span>"
                                 "<b style=\"color:%4;\">%5</b>")
                      .arg(colour.name(), error.errorText.toHtmlEscaped(), DesignTokens::secondaryText(dark).name(),
                          TranslatePalette::correction().name(), error.correction.toHtmlEscaped()));
    line->addWidget(text, 1);
    column->addLayout(line);
    if (!error.description.isEmpty())
        column->addWidget(Parts::label(error.description, 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    return row;
}

} // namespace

TranslateGrammarCard::TranslateGrammarCard(TranslateController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("TranslateGrammarCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The theme is bound too, because colours are fixed into the widgets when they are built. The
    // direct call below draws the state the controller already has.
    fw::bindView(this,
        { controller.isGrammarChecking.notifier(), controller.showGrammarResult.notifier(),
            controller.grammarCheckResult.notifier(), ThemeWatch::themeNotifier() },
        [this] { _rebuild(); });
    _rebuild();
}

// Redraws the card from the controller's state. A running check is tested first:
// executeGrammarCheck stores its result while isGrammarChecking is still true, so the loading
// panel stays until that flag falls and the result then appears complete.
void TranslateGrammarCard::_rebuild()
{
    const Shows before = m_shows;
    Parts::clear(m_column);
    m_copy = nullptr;
    m_shows = Shows::nothing;
    QWidget *shown = nullptr;
    if (m_controller) {
        const bool dark = DesignTokens::isDark();
        if (m_controller->isGrammarChecking()) {
            m_shows = Shows::loading;
            QVBoxLayout *column = nullptr;
            QWidget *panel = Parts::card(dark, &column, 14);
            panel->setObjectName(QStringLiteral("translateGrammarLoading"));
            auto *row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(new LoadingAnimation(LoadingType::circular, LoadingSize::small));
            row->addSpacing(10);
            row->addWidget(Parts::label(
                QStringLiteral("正在进行语法分析..."), 14, QFont::Normal, DesignTokens::secondaryText(dark), false));
            row->addStretch(1);
            column->addLayout(row);
            m_column->addWidget(panel);
            shown = panel;
        } else if (m_controller->showGrammarResult() && m_controller->grammarCheckResult()) {
            m_shows = Shows::result;
            shown = _buildResult();
            m_column->addWidget(shown);
        }
    }
    // Hidden when there is nothing to show, so the page's layout reserves no space or spacing for
    // it.
    setVisible(m_shows != Shows::nothing);
    // A new state comes in; the first build (a page rebuilt for a theme or layout), a theme
    // switch or a repeated value only draw.
    const bool first = !m_built;
    m_built = true;
    // A check that starts moves m_shows from nothing to loading, and the panel fades in; a theme
    // switch during it finds loading before and after, and only redraws.
    if (shown && m_shows != before && !first) {
        if (m_shows == Shows::loading)
            FadeRise::enter(shown, loadingEnterMs, 12);
        else
            FadeRise::enter(shown, resultEnterMs, 20);
    }
}

// Builds the result panel from top to bottom: header, scores, errors, corrected text, comment and
// suggestions, the last four only when they have content. The caller must have checked that
// grammarCheckResult holds a value, since it is dereferenced here.
QWidget *TranslateGrammarCard::_buildResult()
{
    const bool dark = DesignTokens::isDark();
    const TextCheckData data = *m_controller->grammarCheckResult();
    QVBoxLayout *column = nullptr;
    RoundedPanel *card = Parts::card(dark, &column);
    card->setObjectName(QStringLiteral("translateGrammarResult"));
    RoundedPanel::Style style = card->panelStyle();
    QColor top = DesignTokens::cardColor(dark);
    QColor bottom = DesignTokens::primary();
    bottom.setAlphaF(dark ? 0.10 : 0.05);
    // The primary tint is the last of three stops and the card colour fills the first two, so it
    // stays faint, at 0.05 or 0.10 opacity.
    style.fill = RoundedPanel::diagonalGradient({ top, top, bottom });
    card->setPanelStyle(style);
    column->setSpacing(14);

    // Header with the status pill.
    const qsizetype errorCount = data.errorCount();
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TintedGlyphBox(Icons::spellcheck, DesignTokens::primary(), 32, 16, 18));
    header->addWidget(
        Parts::label(QStringLiteral("语法分析"), 16, QFont::Bold, DesignTokens::mainText(dark), false), 1);
    // The pill gives the full error count, which listedErrors does not shorten.
    QWidget *pill = errorCount == 0
        ? Parts::chip(QStringLiteral("无错误"), TextCheckPalette::correction())
        : Parts::chip(QString::number(errorCount) + QStringLiteral(" 个错误"), TranslatePalette::grammarError());
    pill->setObjectName(QStringLiteral("translateGrammarPill"));
    header->addWidget(pill);
    column->addLayout(header);

    // Scores: the overall tile is the main one; the other two share the rest.
    auto *scores = new QHBoxLayout;
    scores->setSpacing(10);
    // Stretch 2 : 1 : 1. In a row 420 wide the two gaps of 10 leave 400, so the overall tile gets
    // 200 and the others 100 each, as long as their contents fit.
    scores->addWidget(grammarCardScoreTile(QStringLiteral("综合评分"), data.overallScore, 30, dark), 2);
    scores->addWidget(grammarCardScoreTile(QStringLiteral("语法"), data.grammarScore, 22, dark), 1);
    scores->addWidget(grammarCardScoreTile(QStringLiteral("拼写"), data.spellingScore, 22, dark), 1);
    column->addLayout(scores);

    if (errorCount > 0) {
        auto *title = new QHBoxLayout;
        title->setSpacing(6);
        title->addWidget(new GlyphIcon(Icons::error_outline, 18, TranslatePalette::grammarError()));
        title->addWidget(
            Parts::label(QStringLiteral("错误详情"), 14, QFont::Bold, DesignTokens::mainText(dark), false), 1);
        column->addLayout(title);
        const QList<TextError> errors = data.allErrors();
        // At most listedErrors rows are built. With three errors more than that, the line after
        // them reads "还有 3 个错误..."; with exactly that many it is left out.
        for (qsizetype i = 0; i < std::min<qsizetype>(errors.size(), listedErrors); ++i)
            column->addWidget(grammarCardErrorRow(errors.at(i), dark));
        if (errors.size() > listedErrors) {
            QLabel *more = Parts::label(
                QStringLiteral("还有 ") + QString::number(errors.size() - listedErrors) + QStringLiteral(" 个错误..."),
                12, QFont::Normal, DesignTokens::secondaryText(dark));
            QFont italic = more->font();
            italic.setItalic(true);
            AppFont::setScaledFont(more, italic, 12);
            more->setObjectName(QStringLiteral("translateGrammarMore"));
            column->addWidget(more);
        }
    }

    // Left out when the corrected text equals the original, as repeating the same text would look
    // like a correction.
    if (!data.correctedText.isEmpty() && data.correctedText != data.originalText) {
        QVBoxLayout *box = nullptr;
        RoundedPanel *panel = Parts::tintedBox(TranslatePalette::correction(), dark ? 0.14 : 0.08, 12, &box, 12);
        panel->setObjectName(QStringLiteral("translateGrammarCorrected"));
        auto *title = new QHBoxLayout;
        title->setSpacing(6);
        title->addWidget(new GlyphIcon(Icons::auto_fix_high, 16, TranslatePalette::correction()));
        title->addWidget(
            Parts::label(QStringLiteral("修正后文本"), 13, QFont::Bold, TranslatePalette::correction(), false), 1);
        auto *chip = new GrammarCardCopyChip(data.correctedText, dark);
        m_copy = chip;
        title->addWidget(chip);
        box->addLayout(title);
        box->addWidget(Parts::selectableLabel(data.correctedText, 15, DesignTokens::mainText(dark)));
        column->addWidget(panel);
    }

    if (!data.overallComment.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new GlyphIcon(Icons::chat_bubble_outline, 18, DesignTokens::primary()), 0, Qt::AlignTop);
        QLabel *comment = Parts::label(data.overallComment, 14, QFont::Normal, DesignTokens::mainText(dark));
        comment->setObjectName(QStringLiteral("translateGrammarComment"));
        row->addWidget(comment, 1);
        column->addLayout(row);
    }

    if (!data.suggestions.isEmpty()) {
        auto *title = new QHBoxLayout;
        title->setSpacing(6);
        title->addWidget(new GlyphIcon(Icons::lightbulb, 18, TranslatePalette::suggestion()));
        title->addWidget(
            Parts::label(QStringLiteral("改进建议"), 14, QFont::Bold, DesignTokens::mainText(dark), false), 1);
        column->addLayout(title);
        for (const QString &suggestion : data.suggestions) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *dot = new GlyphIcon(Icons::radio_button_checked, 10, TranslatePalette::suggestion());
            // Top alignment keeps the dot beside the first line when a long suggestion wraps.
            row->addWidget(dot, 0, Qt::AlignTop);
            row->addWidget(Parts::label(suggestion, 13, QFont::Normal, DesignTokens::mainText(dark)), 1);
            column->addLayout(row);
        }
    }
    return card;
}

// The column holds at most one panel, put there by _rebuild, so its first item is the one shown;
// null means the card shows nothing.
QWidget *TranslateGrammarCard::shownPanel() const
{
    QLayoutItem *item = m_column->count() > 0 ? m_column->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}
