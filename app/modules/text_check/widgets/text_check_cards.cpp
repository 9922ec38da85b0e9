/*
 * Builds the text check screen's parts: the input card, the check button, the result cards and the
 * empty state. The input card and the button hold the controller weakly, pass typing and clicks to
 * it, and refresh themselves through a _sync method when its observables or the theme change. The
 * single result cards are snapshots: each reads the controller once in its constructor and is not
 * updated afterwards. The result column replaces them as a whole whenever the result, its
 * visibility or the theme changes. The helpers in the unnamed namespace return widgets without a
 * parent, which the layout they are added to takes over.
 */
#include "modules/text_check/widgets/text_check_cards.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/observable.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/text_check/text_check_palette.h"
#include "modules/text_check/widgets/text_tool_parts.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/progress_spinner.h"
#include "widgets/rounded_panel.h"
#include "widgets/tinted_glyph_box.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

namespace Parts = TextToolParts;
namespace Tc = TextCheckPalette;

// Whole-number text of a score, halves rounded away from zero: 84.4 gives "84" and 84.5 gives
// "85". Infinity and not-a-number are caught first, because std::lround has no defined result for
// them.
QString textCheckRounded(double score)
{
    return std::isfinite(score) ? QString::number(std::lround(score)) : QStringLiteral("0");
}

/// A card header: an icon, a bold title and whatever `trailing` holds at the right end.
QHBoxLayout *textCheckHeader(QWidget *icon, const QString &title, bool dark, QWidget *trailing = nullptr)
{
    // The row starts without a parent; the caller has to add it to a card's column, which then
    // adopts the row and its widgets. The title's stretch of 1 takes the spare width and so pushes
    // the trailing widget to the right edge.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(Parts::label(title, 16, QFont::Bold, DesignTokens::mainText(dark), false), 1);
    if (trailing)
        row->addWidget(trailing);
    return row;
}

/// A card as a plain widget holding the rounded panel, so callers size it like any widget.
QVBoxLayout *textCheckCardFrame(QWidget *owner, bool dark)
{
    // Installs the owner's only layout, so call it once per card and before adding content. The
    // column handed back is the one inside the panel, not this outer layout, which has no margins
    // so that the panel fills the owner.
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(Parts::card(dark, &column));
    return column;
}

/// A thin bar filled to `fraction` of its width in `colour` on a light tint of it.
class TextCheckScoreBar : public QWidget {
public:
    // The clamp keeps the fill inside the bar for scores outside 0 to 100: a score of 120 arrives
    // as 1.2 and is drawn as 1.0, a negative one as 0.
    TextCheckScoreBar(double fraction, QColor colour) : m_fraction(std::clamp(fraction, 0.0, 1.0)), m_colour(colour)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The tinted track goes down first and the fill over it. The corner radius of 3 is half the
    // fixed height of 6, which makes the ends round.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Tc::tint(m_colour, 0.15));
        p.drawRoundedRect(rect(), 3, 3);
        QRectF filled(rect());
        // A bar 200 wide with a fraction of 0.85 is filled for 170.
        filled.setWidth(filled.width() * m_fraction);
        p.setBrush(m_colour);
        p.drawRoundedRect(filled, 3, 3);
    }

private:
    double m_fraction;
    QColor m_colour;
};

/// A small filled circle holding `text` (the suggestions' numbers): 22 across, wider where a
/// larger text step needs it.
class TextCheckNumberBadge : public QWidget {
public:
    // The fixed size policy makes layouts use sizeHint as it is; a stretched badge would be
    // painted as an ellipse.
    TextCheckNumberBadge(int number, QColor colour) : m_text(QString::number(number)), m_colour(colour)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(AppFont::font(11, QFont::Bold));
        // One side length serves both directions, so the shape stays a circle. With a text height
        // of 14 and a text width of 16 the candidates are 22, 18 and 24, giving 24. The font
        // measured here has to stay the same as the one set in paintEvent, or the number may no
        // longer fit.
        const int side = std::max({ 22, metrics.height() + 4, metrics.horizontalAdvance(m_text) + 8 });
        return { side, side };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(rect());
        // The light theme's card colour is used in both themes, since the badge's own fill lies
        // behind the number, not the card.
        p.setPen(DesignTokens::cardColor(false));
        p.setFont(AppFont::font(11, QFont::Bold));
        TextPaint::draw(p, rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_colour;
};

// One line of the score card: a caption, the rounded score and a bar below them. Number and bar
// share one band colour; a score of 75 reads "75" in amber over a bar filled to 0.75.
QWidget *textCheckScoreRow(const QString &labelText, double score, bool dark)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->addWidget(Parts::label(labelText, 13, QFont::Normal, DesignTokens::secondaryText(dark), false), 1);
    const QColor band = Tc::scoreBand(score);
    line->addWidget(Parts::label(textCheckRounded(score), 15, QFont::Bold, band, false));
    column->addLayout(line);
    column->addWidget(new TextCheckScoreBar(score / 100.0, band));
    return row;
}

// One statistics tile: icon, count and caption centred under each other on a tint of the same
// colour. The tint is stronger in the dark theme, 0.14 against 0.08. A count of zero is shown like
// any other.
QWidget *textCheckTile(IconName icon, const QColor &colour, int number, const QString &caption, bool dark)
{
    QVBoxLayout *column = nullptr;
    RoundedPanel *tile = Parts::tintedBox(colour, dark ? 0.14 : 0.08, 16, &column, 14);
    column->setSpacing(6);
    column->addWidget(new TintedGlyphBox(icon, colour, 36, 10, 20), 0, Qt::AlignHCenter);
    QLabel *count = Parts::label(QString::number(number), 26, QFont::Bold, colour, false);
    count->setAlignment(Qt::AlignCenter);
    column->addWidget(count);
    QLabel *text = Parts::label(caption, 13, QFont::Normal, DesignTokens::secondaryText(dark), false);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return tile;
}

// How one kind of error looks. Keeping colour, icon and label together lets the chip in the error
// list and the public typeLabel draw on the same mapping.
struct TextCheckKind {
    QColor colour;
    IconName icon;
    QString label;
};

// Matches the type exactly, case included: "grammar" gets the grammar look, while "Grammar", an
// empty string or an unknown type falls through to the last entry.
TextCheckKind textCheckKindOf(const QString &errorType)
{
    if (errorType == QLatin1String("grammar"))
        return { Tc::grammar(), Icons::book, QStringLiteral("语法错误") };
    if (errorType == QLatin1String("spelling"))
        return { Tc::spelling(), Icons::spellcheck, QStringLiteral("拼写错误") };
    return { Tc::otherKind(), Icons::spellcheck, QStringLiteral("其他") };
}

// One entry of the error list, from top to bottom: a type chip with the position at the right, a
// box with the wrong text over its correction, and the explanation. The rows are built even when
// their strings are empty.
QWidget *textCheckErrorItem(const TextError &error, bool dark)
{
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("textCheckErrorItem"));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    const TextCheckKind kind = textCheckKindOf(error.errorType);
    auto *top = new QHBoxLayout;
    QVBoxLayout *chipColumn = nullptr;
    // The box is asked for no padding and its column margins are set to zero below, so the margins
    // of chipRow alone decide the chip's size.
    RoundedPanel *chip = Parts::tintedBox(kind.colour, 0.12, 10, &chipColumn, 0);
    chip->setObjectName(QStringLiteral("textCheckTypeChip"));
    auto *chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(8, 3, 10, 3);
    chipRow->setSpacing(4);
    chipRow->addWidget(new GlyphIcon(kind.icon, 14, kind.colour));
    chipRow->addWidget(Parts::label(kind.label, 12, QFont::DemiBold, kind.colour, false));
    chipColumn->setContentsMargins(0, 0, 0, 0);
    chipColumn->addLayout(chipRow);
    top->addWidget(chip);
    top->addStretch(1);
    // The position is printed as it was received, with no offset added.
    top->addWidget(Parts::label(QStringLiteral("位置: ") + QString::number(error.position), 12, QFont::Normal,
        DesignTokens::secondaryText(dark), false));
    column->addLayout(top);

    QVBoxLayout *boxColumn = nullptr;
    column->addWidget(Parts::tintedBox(DesignTokens::secondaryText(dark), dark ? 0.14 : 0.07, 12, &boxColumn, 10));
    auto *wrongRow = new QHBoxLayout;
    // Top alignment keeps the icon beside the first line when the text wraps over several; the two
    // rows below do the same.
    wrongRow->addWidget(new GlyphIcon(Icons::cancel, 16, Tc::grammar()), 0, Qt::AlignTop);
    QLabel *wrong = Parts::label(error.errorText, 14, QFont::Normal, Tc::grammar());
    // The strike-out is set on a copy of the label's font and handed back with the base size of
    // 14, so weight and family stay as the label helper chose them.
    QFont struck = wrong->font();
    struck.setStrikeOut(true);
    AppFont::setScaledFont(wrong, struck, 14);
    wrong->setObjectName(QStringLiteral("textCheckWrong"));
    wrongRow->addWidget(wrong, 1);
    boxColumn->addLayout(wrongRow);
    auto *rightRow = new QHBoxLayout;
    rightRow->addWidget(new GlyphIcon(Icons::check_circle, 16, Tc::correction()), 0, Qt::AlignTop);
    QLabel *right = Parts::label(error.correction, 14, QFont::DemiBold, Tc::correction());
    right->setObjectName(QStringLiteral("textCheckCorrection"));
    rightRow->addWidget(right, 1);
    boxColumn->addLayout(rightRow);

    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(new GlyphIcon(Icons::info_outline, 16, DesignTokens::secondaryText(dark)), 0, Qt::AlignTop);
    noteRow->addWidget(Parts::label(error.description, 13, QFont::Normal, DesignTokens::mainText(dark)), 1);
    column->addLayout(noteRow);
    return item;
}

// A line one pixel high in the theme's divider colour. A plain QWidget does not fill itself with
// its palette's Window colour unless autoFillBackground is on, so both settings are needed.
QWidget *textCheckDivider(bool dark)
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, DesignTokens::divider(dark));
    line->setPalette(p);
    return line;
}

// Shared by the input card's constructor and its _sync, so the field looks the same when first
// built and after a theme change. The transparent background lets the card show through.
QString textCheckFieldStyle(bool dark)
{
    return QStringLiteral("QPlainTextEdit { color: %1; background: transparent; border: none; }")
        .arg(Parts::css(DesignTokens::mainText(dark)));
}

} // namespace

// ---- Input card -------------------------------------------------------------------------------

TextCheckInputCard::TextCheckInputCard(TextCheckController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    // Field and controller mirror each other's text. The field is filled from the controller first
    // and the signals are connected after that; the closing _sync then sets counter, colours and
    // the clear button.
    const bool dark = DesignTokens::isDark();
    QVBoxLayout *column = textCheckCardFrame(this, dark);
    column->addWidget(Parts::label(QStringLiteral("输入俄语文本"), 16, QFont::Bold, DesignTokens::mainText(dark)));
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("textCheckField"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(QStringLiteral("在此输入或粘贴俄语文本...\n例如: Я учусь русский язык каждый день."));
    AppFont::setScaledFont(m_field, 15);
    m_field->setStyleSheet(textCheckFieldStyle(dark));
    // Minimum height for six lines plus 16 for the space around them: a line spacing of 20 gives 6
    // * 20 + 16 = 136. It measures the field's current font, so it is first run after the font has
    // been set and again whenever the text scale changes.
    const auto fitSixLines
        = [field = m_field] { field->setMinimumHeight(6 * QFontMetrics(field->font()).lineSpacing() + 16); };
    fitSixLines();
    ThemeWatch::onTextScaleChanged(m_field, fitSixLines);
    // Restores the text the controller already holds, for instance after the page was rebuilt. It
    // runs before textChanged is connected, so restoring does not write back to the controller.
    m_field->setPlainText(controller.textController.text());
    column->addWidget(m_field);

    auto *footer = new QHBoxLayout;
    m_counter = Parts::label(QString(), 12, QFont::DemiBold, DesignTokens::secondaryText(dark), false);
    m_counter->setObjectName(QStringLiteral("textCheckCounter"));
    footer->addWidget(m_counter);
    footer->addStretch(1);
    m_clear = new QPushButton(QStringLiteral("清空"));
    m_clear->setObjectName(QStringLiteral("textCheckClear"));
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(m_clear, 13, QFont::DemiBold);
    footer->addWidget(m_clear);
    column->addLayout(footer);

    // The lambdas hold a weak pointer because the controller may be destroyed before this card;
    // they then do nothing.
    QPointer<TextCheckController> c(m_controller);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this, c] {
        if (c)
            c->textController.setText(m_field->toPlainText());
    });
    // The other direction, for text set from outside the field, such as clearing. The comparison
    // ends the round trip: typing reaches the controller, whose signal comes back with equal text
    // and stops here. Without it setPlainText would run on each keystroke and reset the cursor and
    // the undo history.
    connect(&controller.textController, &TextInputController::textChanged, m_field, [this](const QString &text) {
        if (m_field->toPlainText() != text)
            m_field->setPlainText(text);
    });
    connect(m_clear, &QPushButton::clicked, this, [c] {
        if (c)
            c->executeClearInput();
    });
    fw::bindView(this, { controller.wordCount.notifier(), ThemeWatch::themeNotifier() }, [this] { _sync(); });
    // The clear button depends on the text itself and not on the count, so a change of text has to
    // run the sync as well.
    connect(&controller.textController, &TextInputController::textChanged, this, [this] { _sync(); });
    _sync();
}

void TextCheckInputCard::_sync()
{
    // A bound notifier can still fire, for example on a theme change, after the controller is
    // gone; the card then keeps its last look.
    if (!m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    const int words = m_controller->wordCount();
    // The limit itself is still allowed: 1000 words stay neutral, 1001 turn the counter to the
    // alert colour.
    const bool over = words > TextCheckController::maxWords;
    m_counter->setText(QString::number(words) + QStringLiteral(" / ") + QString::number(TextCheckController::maxWords)
        + QStringLiteral(" 词"));
    const QColor text = over ? Tc::alert() : DesignTokens::secondaryText(dark);
    const QColor ground = over ? Tc::tint(Tc::alert(), 0.12) : Tc::tint(DesignTokens::secondaryText(dark), 0.10);
    // The style sheet is built anew on each sync, because its colours depend on both the theme and
    // the limit.
    m_counter->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 10px; }")
            .arg(Parts::css(text), Parts::css(ground)));
    m_clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }")
                               .arg(Parts::css(DesignTokens::primary())));
    m_clear->setVisible(!m_controller->textController.text().isEmpty());
    // Applied again so that the text colour follows a theme change.
    m_field->setStyleSheet(textCheckFieldStyle(dark));
}

// ---- Action button ----------------------------------------------------------------------------

TextCheckActionButtons::TextCheckActionButtons(TextCheckController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("textCheckAction"));
    m_button->setMinimumHeight(52);
    m_button->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(m_button, 16, QFont::Bold);
    layout->addWidget(m_button);
    // The spinner is a child of the button and belongs to no layout, so _placeSpinner has to
    // position it by hand.
    m_spinner = new ProgressSpinner(18, 2, DesignTokens::cardColor(false), m_button);
    m_spinner->hide();
    QPointer<TextCheckController> c(m_controller);
    // Clicking starts the check without waiting for it; progress comes back through isChecking,
    // which is bound below. The test of that flag keeps a click during a running check from
    // starting a second one.
    connect(m_button, &QPushButton::clicked, this, [c] {
        if (c && !c->isChecking())
            fw::fireAndForget(c->executeCheckText(), QStringLiteral("TextCheckActionButtons.executeCheckText"));
    });
    fw::bindView(this, { controller.isChecking.notifier(), ThemeWatch::themeNotifier() }, [this] { _sync(); });
    _sync();
}

void TextCheckActionButtons::resizeEvent(QResizeEvent *event)
{
    // A new width moves the centred button text, and the spinner has to move with it.
    QWidget::resizeEvent(event);
    _placeSpinner();
}

void TextCheckActionButtons::_sync()
{
    if (!m_controller)
        return;
    // Switches the button between its idle and its checking look. While checking it is disabled,
    // its fill drops to 75 percent opacity and the spinner takes the place of the icon.
    const bool checking = m_controller->isChecking();
    const QColor white = DesignTokens::cardColor(false);
    QColor fill = DesignTokens::primary();
    if (checking)
        fill.setAlphaF(0.75);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 14px; padding: 0 16px; }")
            .arg(Parts::css(white), Parts::css(fill)));
    m_button->setEnabled(!checking);
    // The leading spaces of the checking text leave room for the spinner, which _placeSpinner puts
    // over the start of the text.
    m_button->setText(checking ? QStringLiteral("   正在智能分析...") : QStringLiteral("开始语法分析"));
    m_button->setIcon(checking ? QIcon() : AppIcon::icon(Icons::auto_awesome, white));
    m_button->setIconSize(QSize(20, 20));
    // Text and visibility have to be set before the spinner is placed: _placeSpinner measures the
    // new text and returns early while the spinner is hidden.
    m_spinner->setVisible(checking);
    _placeSpinner();
}

void TextCheckActionButtons::_placeSpinner()
{
    // isVisibleTo asks whether the spinner would show if this widget were shown, so placing it
    // also works before the page is on screen.
    if (!m_spinner->isVisibleTo(this))
        return;
    const int textWidth = QFontMetrics(m_button->font()).horizontalAdvance(m_button->text());
    // Centres the text as the button does and starts 14 to the left of it. A button 300 wide with
    // text 120 wide gives (300 - 120) / 2 - 14 = 76. Vertically the spinner is centred: 52 high
    // with a spinner of 18 gives 17.
    m_spinner->move((m_button->width() - textWidth) / 2 - 14, (m_button->height() - m_spinner->height()) / 2);
}

// ---- Score card -------------------------------------------------------------------------------

QString TextCheckScoreCard::grade(double score)
{
    // The limits are the same as those in TextCheckPalette::scoreBand, so the word and the colour
    // of a grade change at the same scores; alter both together. The order from high to low
    // matters, since the first match wins. Not-a-number fails each comparison and ends at the last
    // grade.
    if (score >= 90)
        return QStringLiteral("优秀");
    if (score >= 80)
        return QStringLiteral("良好");
    if (score >= 70)
        return QStringLiteral("中等");
    if (score >= 60)
        return QStringLiteral("及格");
    return QStringLiteral("需要改进");
}

// Overall score and grade on the left, the grammar and spelling rows on the right, sharing the
// width 4 to 5. Without a result the default data shows scores of 0, which fits the red that
// getScoreColor returns in that case.
TextCheckScoreCard::TextCheckScoreCard(const TextCheckController &controller, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TextCheckScoreCard"));
    const bool dark = DesignTokens::isDark();
    const TextCheckData data = controller.checkResult().value_or(TextCheckData{});
    QVBoxLayout *column = textCheckCardFrame(this, dark);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);

    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(Parts::label(QStringLiteral("综合评分"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    auto *scoreLine = new QHBoxLayout;
    scoreLine->setSpacing(8);
    // Number and grade chip use one colour, taken from the controller rather than worked out here.
    const QColor band = controller.getScoreColor();
    QLabel *overall = Parts::label(textCheckRounded(data.overallScore), 40, QFont::Black, band, false);
    overall->setObjectName(QStringLiteral("textCheckOverall"));
    scoreLine->addWidget(overall);
    QWidget *badge = Parts::chip(grade(data.overallScore), band);
    badge->setObjectName(QStringLiteral("textCheckGrade"));
    scoreLine->addWidget(badge, 0, Qt::AlignVCenter);
    scoreLine->addStretch(1);
    left->addLayout(scoreLine);
    left->addStretch(1);
    row->addLayout(left, 4);

    row->addWidget(textCheckDivider(dark));
    // The last item of the row is the divider added just above; this lookup holds only as long as
    // nothing else is added to the row in between.
    row->itemAt(row->count() - 1)->widget()->setFixedWidth(1);
    row->itemAt(row->count() - 1)->widget()->setMinimumHeight(60);

    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(textCheckScoreRow(QStringLiteral("语法准确度"), data.grammarScore, dark));
    right->addWidget(textCheckScoreRow(QStringLiteral("拼写正确率"), data.spellingScore, dark));
    row->addLayout(right, 5);
    column->addLayout(row);
}

// ---- Error statistics -------------------------------------------------------------------------

TextCheckErrorStatisticsCard::TextCheckErrorStatisticsCard(const TextCheckController &controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TextCheckErrorStatisticsCard"));
    const bool dark = DesignTokens::isDark();
    // The keys have to match those getErrorStatistics fills in; QMap::value returns 0 for a
    // missing one, so a mistyped key would show as no errors. The counts are lengths of the two
    // lists and do not look at an error's own type.
    const QMap<QString, int> stats = controller.getErrorStatistics();
    QVBoxLayout *column = textCheckCardFrame(this, dark);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(textCheckTile(Icons::book, Tc::grammar(), stats.value(QStringLiteral("grammar")),
                       QStringLiteral("语法错误"), dark),
        1);
    row->addWidget(textCheckTile(Icons::spellcheck, Tc::spelling(), stats.value(QStringLiteral("spelling")),
                       QStringLiteral("拼写错误"), dark),
        1);
    column->addLayout(row);
}

// ---- Overall comment --------------------------------------------------------------------------

TextCheckOverallCommentCard::TextCheckOverallCommentCard(const TextCheckController &controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TextCheckOverallCommentCard"));
    const bool dark = DesignTokens::isDark();
    const TextCheckData data = controller.checkResult().value_or(TextCheckData{});
    QVBoxLayout *column = textCheckCardFrame(this, dark);
    column->addLayout(textCheckHeader(
        new GlyphIcon(Icons::rate_review, 20, DesignTokens::primary()), QStringLiteral("总体评价"), dark));
    // Whether this card is wanted at all is decided by the result column through shows(); built on
    // its own, it displays an empty comment as an empty label.
    column->addWidget(Parts::label(data.overallComment, 14, QFont::Normal, DesignTokens::mainText(dark)));
}

// ---- Corrected text ---------------------------------------------------------------------------

TextCheckCorrectedTextCard::TextCheckCorrectedTextCard(const TextCheckController &controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TextCheckCorrectedTextCard"));
    const bool dark = DesignTokens::isDark();
    // Taken once and used for both the label and the copy button, so what lands on the clipboard
    // is the text on display, without asking the controller again.
    const QString corrected = controller.checkResult() ? controller.checkResult()->correctedText : QString();
    QVBoxLayout *column = textCheckCardFrame(this, dark);
    auto *copy = new GlyphButton(Icons::content_copy, 18, DesignTokens::secondaryText(dark), 32);
    copy->setObjectName(QStringLiteral("textCheckCopy"));
    copy->setToolTip(QStringLiteral("复制"));
    copy->setCursor(Qt::PointingHandCursor);
    m_copy = copy;
    // The lambda owns its copy of the string, so it does not depend on the constructor's local or
    // on the controller still being there.
    connect(copy, &GlyphButton::clicked, this, [corrected] {
        QGuiApplication::clipboard()->setText(corrected);
        ToastUtils::showSuccess(QStringLiteral("已复制修正后的文本"));
    });
    column->addLayout(textCheckHeader(
        new TintedGlyphBox(Icons::auto_fix_high, Tc::correction(), 32, 8, 18), QStringLiteral("智能修正"), dark, copy));
    QVBoxLayout *body = nullptr;
    column->addWidget(Parts::tintedBox(Tc::correction(), dark ? 0.14 : 0.07, 12, &body, 14));
    QLabel *text = Parts::selectableLabel(corrected, 15, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("textCheckCorrectedText"));
    body->addWidget(text);
}

// ---- Error list -------------------------------------------------------------------------------

QString TextCheckErrorListCard::typeLabel(const QString &errorType)
{
    // Uses the same mapping as the chip in the list, so the two cannot name a type differently.
    return textCheckKindOf(errorType).label;
}

// Takes one of two forms: a centred message when there are no errors, or a header with a count
// badge followed by one item per error. A missing result is treated like an empty list.
TextCheckErrorListCard::TextCheckErrorListCard(const TextCheckController &controller, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TextCheckErrorListCard"));
    const bool dark = DesignTokens::isDark();
    // Grammar errors come before spelling errors, each group in the order received; the list is
    // not sorted by position.
    const QList<TextError> errors
        = controller.checkResult() ? controller.checkResult()->allErrors() : QList<TextError>{};
    QVBoxLayout *column = textCheckCardFrame(this, dark);
    if (errors.isEmpty()) {
        column->setSpacing(8);
        auto *mark = new TintedGlyphBox(Icons::check_circle, Tc::correction(), 56, 28, 32);
        column->addWidget(mark, 0, Qt::AlignHCenter);
        QLabel *title
            = Parts::label(QStringLiteral("太棒了！没有发现错误"), 16, QFont::Bold, DesignTokens::mainText(dark));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel *note = Parts::label(
            QStringLiteral("您的俄语文本非常标准"), 13, QFont::Normal, DesignTokens::secondaryText(dark));
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        // Leaves before the header is built, so the badge never reads zero.
        return;
    }
    QWidget *badge = Parts::chip(QString::number(errors.size()) + QStringLiteral("处错误"), Tc::alert());
    badge->setObjectName(QStringLiteral("textCheckErrorBadge"));
    column->addLayout(textCheckHeader(
        new GlyphIcon(Icons::error_outline, 20, DesignTokens::primary()), QStringLiteral("详细错误列表"), dark, badge));
    for (qsizetype i = 0; i < errors.size(); ++i) {
        // Dividers stand only between items: three errors get two of them.
        if (i > 0)
            column->addWidget(textCheckDivider(dark));
        column->addWidget(textCheckErrorItem(errors.at(i), dark));
    }
}

// ---- Suggestions ------------------------------------------------------------------------------

TextCheckSuggestionsCard::TextCheckSuggestionsCard(const TextCheckController &controller, QWidget *parent)
    : QWidget(parent)
{
    // Lists the suggestions in the order received, one numbered row for each. An empty list would
    // leave just the header; the result column asks shows() before it creates this card.
    setObjectName(QStringLiteral("TextCheckSuggestionsCard"));
    const bool dark = DesignTokens::isDark();
    const QStringList suggestions = controller.checkResult() ? controller.checkResult()->suggestions : QStringList{};
    QVBoxLayout *column = textCheckCardFrame(this, dark);
    column->addLayout(textCheckHeader(
        new GlyphIcon(Icons::lightbulb, 20, DesignTokens::primary()), QStringLiteral("改进建议"), dark));
    for (qsizetype i = 0; i < suggestions.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // Numbers shown start at 1 while the index starts at 0. Top alignment keeps the badge at
        // the first line of a long suggestion.
        row->addWidget(new TextCheckNumberBadge(int(i + 1), DesignTokens::primary()), 0, Qt::AlignTop);
        row->addWidget(Parts::label(suggestions.at(i), 14, QFont::Normal, DesignTokens::mainText(dark)), 1);
        column->addLayout(row);
    }
}

// ---- Result column ----------------------------------------------------------------------------

TextCheckResultCards::TextCheckResultCards(TextCheckController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    // The column has to exist before the binding and the first _rebuild, since both work on it.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    // Either observable can turn the result on or off, and the cards read their theme colours only
    // while being built, so a change in any of the three rebuilds the column.
    fw::bindView(this,
        { controller.showResult.notifier(), controller.checkResult.notifier(), ThemeWatch::themeNotifier() },
        [this] { _rebuild(); });
    _rebuild();
}

bool TextCheckResultCards::hasResult() const
{
    // The flag alone is not enough: _rebuild reads the stored result without a further test and
    // relies on this check for a live controller and a present value.
    return m_controller && m_controller->showResult() && m_controller->checkResult().has_value();
}

// The cards now in the column, in display order. Layout items that hold no widget are skipped. The
// pointers are good only until the next rebuild, which clears the column.
QList<QWidget *> TextCheckResultCards::cards() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_column->count(); ++i) {
        if (QWidget *w = m_column->itemAt(i)->widget())
            out << w;
    }
    return out;
}

void TextCheckResultCards::_rebuild()
{
    // The old cards go first, in the case without a result too, so no snapshot of an earlier check
    // stays behind.
    Parts::clear(m_column);
    if (hasResult()) {
        const TextCheckController &c = *m_controller;
        const TextCheckData &data = *c.checkResult();
        m_column->addWidget(new TextCheckScoreCard(c));
        m_column->addWidget(new TextCheckErrorStatisticsCard(c));
        // The comment and suggestions cards appear only when their shows() accepts the data; the
        // other four are added for any result.
        if (TextCheckOverallCommentCard::shows(data))
            m_column->addWidget(new TextCheckOverallCommentCard(c));
        m_column->addWidget(new TextCheckCorrectedTextCard(c));
        m_column->addWidget(new TextCheckErrorListCard(c));
        if (TextCheckSuggestionsCard::shows(data))
            m_column->addWidget(new TextCheckSuggestionsCard(c));
    }
    // Hidden without a result, so the column takes up no room in the page's layout.
    setVisible(hasResult());
    // Sent last, when the cards and the visibility are final, so a listener can read cards() or
    // hasResult() at once. It is also sent when the column has just become empty.
    Q_EMIT rebuilt();
}

// ---- Empty state ------------------------------------------------------------------------------

TextCheckEmptyState::TextCheckEmptyState(QWidget *parent) : QWidget(parent)
{
    // A faint icon and a hint in a panel 400 high. It needs no controller and binds to nothing, so
    // its colours are those of the theme it was built under.
    setObjectName(QStringLiteral("TextCheckEmptyState"));
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    RoundedPanel *panel = Parts::card(dark, &column);
    panel->setFixedHeight(400);
    // This stretch and the equal one after the text centre the two vertically in the panel.
    column->addStretch(1);
    QColor faint = DesignTokens::secondaryText(dark);
    faint.setAlphaF(0.45);
    column->addWidget(new GlyphIcon(Icons::pie_chart, 72, faint), 0, Qt::AlignHCenter);
    QLabel *text
        = Parts::label(QStringLiteral("输入文本开始分析"), 16, QFont::Normal, DesignTokens::secondaryText(dark));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    outer->addWidget(panel);
    // Takes up any extra height below the panel, which keeps it at the top instead of floating in
    // the middle.
    outer->addStretch(1);
}
