/*
 * Shows a learned word as a list card, and supplies two widgets that cover a translation until
 * tapped. The widgets differ in method: one keeps the prompt and the text side by side in a stack
 * and switches between them, the other throws its content away and builds it anew. The list card
 * also rebuilds, from its word record, its revealed flag and the controller's hide mode; a new
 * record, a changed mode or a tap on the covered side all lead to the same rebuild. That rebuild
 * also refreshes the strings the card reports as shown.
 */
#include "modules/learning_record/views/learned_word_item_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/models/learning_record_dates.h"
#include "modules/learning_record/views/learning_record_palette.h"
#include "widgets/fade_rise.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

namespace P = LearningRecordPalette;

// Makes a one-line label whose text length cannot widen the card: the ignored horizontal size hint
// lets the layout decide the width, down to 10 px. Plain text format shows any markup in a word or
// translation literally.
QLabel *elided(const QString &text, qreal size, int weight, const QColor &colour)
{
    QLabel *label = FavoritesUi::label(text, size, weight, colour);
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(10);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

/// A tinted chip with a touch icon and a prompt, in the primary colour.
QWidget *promptChip(const QString &prompt)
{
    QWidget *chip = FavoritesUi::panel(8, P::tint(DesignTokens::primary(), 0.1), Qt::transparent, 0);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    row->addWidget(new GlyphIcon(Icons::touch_app, 14, DesignTokens::primary()));
    row->addWidget(FavoritesUi::label(prompt, 13, QFont::Medium, DesignTokens::primary()));
    return chip;
}

} // namespace

// Both faces are built once and scaled from the font size. At the default 20 the icon is 14, the
// prompt 13 and the minimum height 28. The text turns semi-bold from size 18 up.
ClickableTranslationWidget::ClickableTranslationWidget(QString text, std::optional<qreal> fontSize, QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("clickableTranslation"));
    setCursor(Qt::PointingHandCursor);
    const qreal s = fontSize.value_or(defaultFontSize);
    const bool dark = DesignTokens::isDark();
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    auto *hidden = new QWidget;
    hidden->setObjectName(QStringLiteral("hidden"));
    auto *row = new QHBoxLayout(hidden);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new GlyphIcon(Icons::visibility_off, s * 0.7, DesignTokens::primary()));
    m_prompt = FavoritesUi::label(QStringLiteral("点击显示翻译"), s * 0.65, QFont::DemiBold, DesignTokens::primary());
    row->addWidget(m_prompt);
    row->addStretch(1);
    m_text = FavoritesUi::label(text, s, s >= 18 ? QFont::DemiBold : QFont::Normal, DesignTokens::mainText(dark));
    m_text->setObjectName(QStringLiteral("visible"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The order fixes the indexes that flip() uses: 0 is the prompt, 1 the text. A stacked layout
    // starts on the first widget added, which matches the initial covered state.
    m_stack->addWidget(hidden);
    m_stack->addWidget(m_text);
    setMinimumHeight(int(s + 8));
    onTap = [this] { flip(); };
}

// Only the stack's index changes, so the label pointers handed out stay valid across flips.
void ClickableTranslationWidget::flip()
{
    m_visible = !m_visible;
    m_stack->setCurrentIndex(m_visible ? 1 : 0);
    FadeRise::enter(m_stack->currentWidget(), flipFadeMs, 0);
}

HiddenTranslation::HiddenTranslation(QString translation, std::optional<QString> label, QWidget *parent)
    : TapArea(parent), m_translation(std::move(translation)), m_label(std::move(label))
{
    setObjectName(QStringLiteral("hiddenTranslation"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    const bool dark = DesignTokens::isDark();
    // The selector by object name keeps the border and background off the child widgets. The
    // colours are written with their alpha, since the border is a translucent tint.
    setStyleSheet(
        QStringLiteral("#hiddenTranslation { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(P::card(dark).name(QColor::HexArgb), P::tint(DesignTokens::primary(), 0.4).name(QColor::HexArgb)));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(12);
    onTap = [this] { flip(); };
    _build();
}

// The flag must change first, because _build() reads it, and the fade must come last, because it
// runs on the content widget _build() has just created.
void HiddenTranslation::flip()
{
    m_shown = !m_shown;
    _build();
    FadeRise::enter(m_content, flipFadeMs, 0);
}

// Replaces the whole content with either the prompt or the translation. A pointer taken from
// content() therefore goes stale at the next flip.
void HiddenTranslation::_build()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool dark = DesignTokens::isDark();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("hiddenTranslationContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_column->addWidget(m_content);
    if (!m_shown) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addStretch(1);
        row->addWidget(new GlyphIcon(Icons::touch_app, 18, DesignTokens::primary()));
        row->addWidget(
            FavoritesUi::label(QStringLiteral("点击查看释义"), 15, QFont::DemiBold, DesignTokens::primary()));
        row->addStretch(1);
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("hiddenPrompt"));
        holder->setLayout(row);
        column->addWidget(holder);
        // While covered, neither the label nor the translation is put into any widget.
        return;
    }
    // An absent label and an empty one are treated alike: no badge is added.
    if (m_label && !m_label->isEmpty()) {
        QLabel *badge = FavoritesUi::label(*m_label, 11, QFont::Bold, P::onFill());
        badge->setObjectName(QStringLiteral("hiddenTranslationLabel"));
        badge->setContentsMargins(8, 2, 8, 2);
        badge->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 6px;").arg(DesignTokens::primary().name(QColor::HexArgb)));
        column->addWidget(badge, 0, Qt::AlignLeft);
    }
    QLabel *text = FavoritesUi::label(m_translation, 20, QFont::DemiBold, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("hiddenTranslationText"));
    text->setWordWrap(true);
    column->addWidget(text);
}

// Sets up the parts that outlive a rebuild: the frame, the shadow, the accent bar and the column
// that receives the content. The controller is optional; without one there is no hide mode to
// follow, and the card shows both sides.
LearnedWordItemCard::LearnedWordItemCard(LearnedWordDto word, std::function<void()> tap, QWidget *parent)
    : TapArea(parent), m_word(std::move(word))
{
    setObjectName(QStringLiteral("learnedWordCard"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    m_controller = fw::Container::instance().tryFind<LearningRecordController>();
    const bool dark = DesignTokens::isDark();
    setStyleSheet(QStringLiteral("#learnedWordCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(P::card(dark).name(QColor::HexArgb), P::cardBorder(dark).name(QColor::HexArgb)));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(DesignTokens::getThemeShadowColor(dark));
    setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    m_accent = new QWidget;
    m_accent->setFixedSize(4, 40);
    m_accent->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(m_accent, 0, Qt::AlignVCenter);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    row->addLayout(m_column, 1);
    onTap = std::move(tap);
    if (m_controller)
        fw::bindView(this, { m_controller->hideMode.notifier() }, [this] { _rebuild(); });
    // The first build, needed with or without a controller; it must follow the creation of the
    // accent bar and the column, which it uses.
    _rebuild();
}

void LearnedWordItemCard::setWord(LearnedWordDto word)
{
    m_word = std::move(word);
    _rebuild();
}

QString LearnedWordItemCard::shownWord() const
{
    return m_shownWord;
}

QString LearnedWordItemCard::shownTranslation() const
{
    return m_shownTranslation;
}

QString LearnedWordItemCard::dateText() const
{
    return m_dateText;
}

// Builds the side that the hide mode covers, as the prompt chip or as the text, inside a tap area
// of its own. The area is used in both states, so a second tap covers the side again. It is also
// recorded as the cover target.
QWidget *LearnedWordItemCard::_coverable(
    const QString &text, const QString &prompt, qreal size, int weight, bool covered)
{
    const bool dark = DesignTokens::isDark();
    auto *area = new TapArea;
    area->setObjectName(QStringLiteral("coverTarget"));
    auto *l = new QHBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    if (covered)
        l->addWidget(promptChip(prompt), 0, Qt::AlignLeft);
    else
        l->addWidget(elided(text, size, weight, DesignTokens::mainText(dark)), 1);
    QPointer<LearnedWordItemCard> self(this);
    // The card may be destroyed before the tap or between the tap and the queued call, so the
    // pointer is tested at both points.
    area->onTap = [self] {
        if (!self)
            return;
        // Queued: the tap's own widgets are rebuilt.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (!self)
                    return;
                self->m_revealed = !self->m_revealed;
                self->_rebuild();
            },
            Qt::QueuedConnection);
    };
    m_coverTarget = area;
    return area;
}

// Builds the card's content from the current state; whatever changes that state has to call this
// afterwards.
void LearnedWordItemCard::_rebuild()
{
    // A single take is enough, since the column holds at most one item: the content widget that
    // wraps everything below.
    if (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(content);
    // The old target still exists until its deferred deletion, so the guarded pointer would not
    // clear itself in time. Resetting it leaves null when the mode covers neither side.
    m_coverTarget = nullptr;
    const bool dark = DesignTokens::isDark();
    m_accent->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                .arg((m_word.isMastered ? P::masteredGreen() : P::learningOrange()).name()));
    // At most one of the two cover flags below can be true, since both compare the same mode
    // string with different constants.
    const QString mode = m_controller ? m_controller->hideMode() : LearningRecordController::noneMode;
    const bool coverWord = mode == LearningRecordController::rerororMode;
    const bool coverTranslation = mode == LearningRecordController::chineseMode;

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    if (coverWord)
        top->addWidget(_coverable(m_word.word, QStringLiteral("点击查看单词"), 20, QFont::Bold, !m_revealed), 1);
    else
        top->addWidget(elided(m_word.word, 20, QFont::Bold, DesignTokens::mainText(dark)), 1);
    // Mirrors what is visible: empty while the word is covered, otherwise the word. In the
    // word-covering mode with the flag unset, this is empty while the translation below is
    // reported in full; one tap sets the flag and fills it. The condition must stay in step with
    // the one passed to _coverable().
    m_shownWord = coverWord && !m_revealed ? QString() : m_word.word;
    auto *badge = new QHBoxLayout;
    badge->setSpacing(3);
    badge->addWidget(new GlyphIcon(Icons::bar_chart, 14, DesignTokens::primary()));
    QLabel *stage = FavoritesUi::label(
        QStringLiteral("Lv.%1").arg(m_word.memoryStage), 12, QFont::DemiBold, DesignTokens::primary());
    stage->setObjectName(QStringLiteral("stageBadge"));
    badge->addWidget(stage);
    top->addLayout(badge);
    column->addLayout(top);
    column->addSpacing(4);

    // The uncovered translation from _coverable() uses the main text colour, whereas outside this
    // mode it is drawn in the secondary colour.
    if (coverTranslation)
        column->addWidget(
            _coverable(m_word.translation, QStringLiteral("点击查看释义"), 15, QFont::Normal, !m_revealed));
    else
        column->addWidget(elided(m_word.translation, 15, QFont::Normal, DesignTokens::secondaryText(dark)));
    m_shownTranslation = coverTranslation && !m_revealed ? QString() : m_word.translation;
    column->addSpacing(12);

    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    meta->addWidget(new GlyphIcon(Icons::book, 14, DesignTokens::secondaryText(dark)));
    // The stretch gives the book title the space left by the icon and date, so a long title loses
    // width rather than pushing the date out.
    meta->addWidget(elided(m_word.wordbookTitle, 12, QFont::Normal, DesignTokens::secondaryText(dark)), 1);
    m_dateText = LearningRecordDates::cardText(m_word.lastLearnedAt);
    QLabel *date = FavoritesUi::label(m_dateText, 12, QFont::Normal, DesignTokens::secondaryText(dark));
    date->setObjectName(QStringLiteral("learnedDate"));
    meta->addWidget(date);
    column->addLayout(meta);
}
