/*
 * Builds the content of one quick review word: the word itself, its translation, an example,
 * recordings and grammar tables, stacked as sections. QuickReviewWordPage reads the controller's
 * hide mode while it is constructed and wraps the hidden parts in QuickReviewHiddenView, which
 * fades from a hint to the answer when tapped. The page does not follow later changes of the mode;
 * its owner has to build a new one. Helpers at the top supply the shared card, hint and word
 * block. Taps on audio buttons go back to the controller, if it still exists.
 */
#include "modules/wordbook_words/quick_review_views.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "modules/wordbook_words/wordbook_words_controller.h"
#include "modules/wordbook_words/wordbook_words_palette.h"
#include "modules/wordbook_words/wordbook_words_views.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/declension_widget.h"
#include "widgets/selection_blend.h"
#include "widgets/tap_area.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/word_stress_widget.h"
#include "widgets/wrap_row.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace WordsPal = WordbookWordsPalette;

// The name serves as object name and as style selector, so the border and background apply to the
// card and are not inherited by the labels inside it. A plain QWidget paints a style sheet
// background only with WA_StyledBackground set.
QWidget *quickCard(const QString &name)
{
    auto *card = new QWidget;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    const bool dark = DesignTokens::isDark();
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                            .arg(name, DesignTokens::cardColor(dark).name(QColor::HexArgb),
                                WordsPal::cardBorder(dark).name(QColor::HexArgb)));
    return card;
}

// The front face of a hidden view: an icon above a centred text of the given size. It comes
// without a parent and is adopted by the stack it is added to.
QWidget *quickHint(const QString &text, qreal size)
{
    const bool dark = DesignTokens::isDark();
    auto *face = new QWidget;
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(6);
    column->addWidget(new GlyphIcon(Icons::touch_app, 28, DesignTokens::primary()), 0, Qt::AlignHCenter);
    QLabel *hint = wordbookLabel(text, size, QFont::Medium, DesignTokens::secondaryText(dark));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    return face;
}

QWidget *quickPronunciationChip(const QString &pronunciation)
{
    QLabel *chip = wordbookLabel(pronunciation, 14, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark()));
    // The label's own font is copied and just the families are changed, so size and weight stay as
    // wordbookLabel() set them. The second family is the fallback for glyphs or systems the first
    // does not cover.
    QFont mono = chip->font();
    mono.setFamilies({ QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC") });
    chip->setFont(mono);
    chip->setObjectName(QStringLiteral("pronunciationChip"));
    chip->setContentsMargins(10, 3, 10, 3);
    chip->setStyleSheet(QStringLiteral("#pronunciationChip { background: %1; border-radius: 10px; }")
                            .arg(WordsPal::softFill(DesignTokens::isDark()).name(QColor::HexArgb)));
    return chip;
}

// The word as the hero card shows it: tappable word, pronunciation chip, stress line.
QWidget *quickWordBlock(const QString &word, const std::optional<QString> &pronunciation, bool stressAlways,
    std::function<void(const QString &)> onWordTap)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *clickable = new ClickableWord(word, 32, false, std::move(onWordTap), false, Qt::AlignCenter);
    // The weight is raised on a copy of the widget's current font, which keeps the size of 32
    // given to the constructor.
    QFont heavy = clickable->font();
    heavy.setWeight(QFont::ExtraBold);
    clickable->setFont(heavy);
    column->addWidget(clickable, 0, Qt::AlignHCenter);
    // An absent pronunciation and an empty one are treated alike; either would otherwise leave an
    // empty coloured chip under the word.
    if (pronunciation && !pronunciation->isEmpty())
        column->addWidget(quickPronunciationChip(*pronunciation), 0, Qt::AlignHCenter);
    // The stress line needs a word with Cyrillic letters unless the caller insists: "дом" gets
    // one, "hotel" does not. The hidden word view passes true and so shows it for any word.
    if (stressAlways || quickReviewIsRerororWord(word.trimmed())) {
        WordStressWidget::Params params;
        params.word = word;
        params.fontSize = 13;
        params.displayStyle = WordStressDisplayStyle::minimal;
        params.alignment = Qt::AlignCenter;
        column->addWidget(new WordStressWidget(params), 0, Qt::AlignHCenter);
    }
    return block;
}

// A free function, so that the word block can take it as its tap callback without capturing the
// page.
void quickOpenLookup(const QString &word)
{
    wordQueryBottomSheetManager().openWordQueryBottomSheet(word);
}
// 280 high, or what the recordings need when their sign-in, loading or empty view is taller:
// a list scrolls inside, a state never does.
class QuickReviewRecordingsBox : public QWidget {
public:
    static constexpr int height = 280;
    // With a Fixed vertical policy the layout uses the height from sizeHint() exactly, neither
    // stretching nor shrinking the box, so the rule in sizeHint() alone decides it.
    QuickReviewRecordingsBox() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
    QSize sizeHint() const override
    {
        // Before a layout is set the need counts as 0 and the height is 280. A content minimum of
        // 340 gives 340, while one of 120 still gives 280.
        const int needed = layout() ? layout()->minimumSize().height() : 0;
        return { QWidget::sizeHint().width(), std::max(height, needed) };
    }
};

} // namespace

// One Cyrillic letter anywhere is enough, so a mixed word such as "wi-fi-сеть" passes; an empty
// string does not. The expression is static and is built once.
bool quickReviewIsRerororWord(const QString &word)
{
    // ё and Ё are listed separately because they lie outside the ranges а-я and А-Я.
    static const QRegularExpression cyrillic(QStringLiteral("[а-яА-ЯёЁ]"));
    return !word.isEmpty() && cyrillic.match(word).hasMatch();
}

// Leaves out tags that state a difficulty or level and keeps the others in their order and
// spelling, duplicates included.
QStringList quickReviewVisibleTags(const QStringList &tags)
{
    static const QStringList levels{ QStringLiteral("easy"), QStringLiteral("medium"), QStringLiteral("hard"),
        QStringLiteral("简单"), QStringLiteral("中等"), QStringLiteral("困难") };
    QStringList out;
    for (const QString &tag : tags) {
        // Lower case is used for the comparison alone. "Easy" matches the list, "Level 2" the
        // prefix and "高级" the character, so all three are dropped; "easygoing" stays, because the
        // list is compared with whole tags.
        const QString lower = tag.toLower();
        if (levels.contains(lower) || lower.startsWith(QStringLiteral("level")) || lower.contains(QStringLiteral("级")))
            continue;
        out << tag;
    }
    return out;
}

// Takes a finished widget as the answer and adopts it through the stack. The view starts with the
// hint showing, whatever the last word's view was set to.
QuickReviewHiddenView::QuickReviewHiddenView(const QString &hint, qreal hintSize, QWidget *revealed, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QuickReviewHiddenView"));
    setCursor(Qt::PointingHandCursor);
    m_faces = new QStackedLayout(this);
    // Both faces stay in the stack while one fades into the other.
    m_faces->setStackingMode(QStackedLayout::StackAll);
    m_hint = quickHint(hint, hintSize);
    m_shown = revealed;
    m_faces->addWidget(m_hint);
    m_faces->addWidget(m_shown);
    // Each face needs an effect of its own, since an effect belongs to a single widget, which also
    // owns it from setGraphicsEffect() on.
    m_hintFade = new QGraphicsOpacityEffect(m_hint);
    m_shownFade = new QGraphicsOpacityEffect(m_shown);
    m_hint->setGraphicsEffect(m_hintFade);
    m_shown->setGraphicsEffect(m_shownFade);
    // Created after the effects because its callback uses them. The direct call that follows needs
    // m_blend to be assigned already, as _showFaces() reads the value from it; it sets the
    // starting state with the hint opaque and the answer invisible.
    m_blend = new SelectionBlend(false, this, [this] { _showFaces(); });
    _showFaces();
}

// Turns the blend value into the look of both faces. At 0.25 the hint has opacity 0.75 and the
// answer 0.25, and both are visible; at 1 the hint is hidden and the answer is painted directly.
void QuickReviewHiddenView::_showFaces()
{
    const qreal t = m_blend->value();
    m_hintFade->setOpacity(1 - t);
    m_shownFade->setOpacity(t);
    // A face fully shown is drawn without its effect, and one fully gone not at all.
    m_hintFade->setEnabled(t > 0);
    m_shownFade->setEnabled(t < 1);
    m_hint->setVisible(t < 1);
    m_shown->setVisible(t > 0);
    // In StackAll mode the current widget is the one raised to the front. The answer takes over
    // past the midpoint, and at exactly 0.5 the hint is still in front; either way the raised face
    // is one that is visible.
    m_faces->setCurrentWidget(t > 0.5 ? m_shown : m_hint);
}

// m_revealed is the state being aimed for and changes at once, while the faces follow the blend's
// value over time.
void QuickReviewHiddenView::toggle()
{
    m_revealed = !m_revealed;
    m_blend->setSelected(m_revealed);
}

void QuickReviewHiddenView::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that slides off the view before the release does not toggle it, nor does a button
    // other than the left one.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle();
}

// The part of speech is placed on the hidden face together with the translation, so it gives
// nothing away before the tap. A missing or empty one leaves no chip.
QuickReviewHiddenView *makeQuickReviewHiddenTranslation(const QString &translation, const std::optional<QString> &pos)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(8);
    if (pos && !pos->isEmpty())
        column->addWidget(wordbookChip(*pos, DesignTokens::primary(), false), 0, Qt::AlignHCenter);
    QLabel *text = wordbookLabel(translation, 20, QFont::DemiBold, DesignTokens::mainText(DesignTokens::isDark()));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    return new QuickReviewHiddenView(QStringLiteral("点击查看释义"), 14, content);
}

QuickReviewHiddenView *makeQuickReviewExampleTranslationToggle(const QString &translation)
{
    QLabel *text = wordbookLabel(translation, 14, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark()));
    text->setWordWrap(true);
    return new QuickReviewHiddenView(QStringLiteral("点击查看翻译"), 13, text);
}

// The pronunciation and the stress line sit behind the hint along with the word, since either
// would reveal it.
QuickReviewHiddenView *makeQuickReviewHiddenRerororWidget(
    const QString &word, const std::optional<QString> &pronunciation, std::function<void(const QString &)> onWordTap)
{
    return new QuickReviewHiddenView(
        QStringLiteral("点击查看俄语单词"), 18, quickWordBlock(word, pronunciation, true, std::move(onWordTap)));
}

// Stacks the sections in fixed order, the example and grammar ones on condition. The tests read
// m_word because `word` has been moved from by then.
QuickReviewWordPage::QuickReviewWordPage(RerororWordDto word, WordbookWordsController *controller, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), m_controller(controller)
{
    setObjectName(QStringLiteral("QuickReviewWordPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 100);
    column->setSpacing(16);
    column->addWidget(_heroCard());
    column->addWidget(_translationSection());
    // This test is what _exampleSection() relies on: it dereferences the optional without checking
    // again.
    if (m_word.examples && !m_word.examples->isEmpty())
        column->addWidget(_exampleSection());
    column->addWidget(_communitySection());
    if (quickReviewIsRerororWord(m_word.word))
        column->addWidget(_grammarSection());
    column->addStretch(1);
}

// Searches all levels below the page, as the views sit inside section cards. In "chinese" mode a
// word with a translated example has two, one for each translation; in "none" mode the sections
// here create none.
QList<QuickReviewHiddenView *> QuickReviewWordPage::hiddenViews() const
{
    return findChildren<QuickReviewHiddenView *>();
}

QWidget *QuickReviewWordPage::_heroCard()
{
    QWidget *card = quickCard(QStringLiteral("QuickReviewHeroCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 24, 20, 20);
    column->setSpacing(12);
    // Without a controller the card falls back to "none" and hides nothing.
    const QString mode = m_controller ? m_controller->hideMode() : QStringLiteral("none");
    if (mode == QStringLiteral("reroror"))
        column->addWidget(makeQuickReviewHiddenRerororWidget(m_word.word, m_word.pronunciation, &quickOpenLookup));
    else
        column->addWidget(quickWordBlock(m_word.word, m_word.pronunciation, false, &quickOpenLookup));
    AudioPlayButton::Params params;
    params.size = 40;
    params.label = QStringLiteral("播放发音");
    // The callback holds a guarded controller and copies of the id and text, so it does not refer
    // back to this page, which is replaced on each rebuild.
    QPointer<WordbookWordsController> c = m_controller;
    // The task given to the button ends at once: playback is started as a separate task and not
    // awaited, so its length does not hold up the button's own.
    params.onTap = [c, id = m_word.wordId, text = m_word.word]() -> QCoro::Task<> {
        if (c)
            fw::fireAndForget(c->playPronunciation(id, text), QStringLiteral("QuickReview.play"));
        co_return;
    };
    column->addWidget(new AudioPlayButton(params), 0, Qt::AlignHCenter);
    return card;
}

QWidget *QuickReviewWordPage::_translationSection()
{
    const QString mode = m_controller ? m_controller->hideMode() : QStringLiteral("none");
    QWidget *card = quickCard(QStringLiteral("QuickReviewTranslationSection"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    // This early return also leaves out the description and the tags, which could give the hidden
    // meaning away; the card then holds nothing but the hidden view.
    if (mode == QStringLiteral("chinese")) {
        column->addWidget(makeQuickReviewHiddenTranslation(m_word.translation, m_word.partOfSpeech));
        return card;
    }
    const bool dark = DesignTokens::isDark();
    if (m_word.partOfSpeech && !m_word.partOfSpeech->isEmpty())
        column->addWidget(wordbookChip(*m_word.partOfSpeech, DesignTokens::primary(), false), 0, Qt::AlignLeft);
    QLabel *translation = wordbookLabel(m_word.translation, 20, QFont::DemiBold, DesignTokens::mainText(dark));
    translation->setObjectName(QStringLiteral("quickTranslation"));
    translation->setWordWrap(true);
    column->addWidget(translation);
    const QString description = m_word.description.value_or(QString());
    // A description that merely repeats the translation is not shown twice. The comparison is
    // exact, so a difference in case or spacing counts as a new text.
    if (!description.isEmpty() && description != m_word.translation) {
        QLabel *d = wordbookLabel(description, 15, QFont::Normal, DesignTokens::secondaryText(dark));
        d->setWordWrap(true);
        column->addWidget(d);
    }
    const QStringList tags = quickReviewVisibleTags(m_word.tags.value_or(QStringList()));
    // The row is created only if a tag is left after filtering: a word tagged just "easy" gets no
    // row and no extra gap in the card.
    if (!tags.isEmpty()) {
        auto *row = new WrapRow(8, 8);
        row->setObjectName(QStringLiteral("QuickReviewTagsRow"));
        for (const QString &tag : tags)
            row->addWidget(wordbookChip(tag, WordsPal::grey(), false));
        column->addWidget(row);
    }
    return card;
}

// Needs m_word.examples to hold a value, which the constructor checks before calling it.
QWidget *QuickReviewWordPage::_exampleSection()
{
    const bool dark = DesignTokens::isDark();
    QWidget *card = quickCard(QStringLiteral("QuickReviewExampleSection"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::format_quote, 20, WordsPal::blue()));
    header->addWidget(wordbookLabel(QStringLiteral("例句"), 14, QFont::DemiBold, DesignTokens::mainText(dark)));
    header->addStretch(1);
    AudioPlayButton::Params params;
    params.size = 36;
    params.gradientColors = { WordsPal::blue(), WordsPal::blue() };
    QPointer<WordbookWordsController> c = m_controller;
    params.onTap = [c, example = *m_word.examples]() -> QCoro::Task<> {
        if (c)
            fw::fireAndForget(c->playExamplePronunciation(example), QStringLiteral("QuickReview.example"));
        co_return;
    };
    header->addWidget(new AudioPlayButton(params));
    column->addLayout(header);
    QLabel *example = wordbookLabel(*m_word.examples, 16, QFont::Normal, DesignTokens::mainText(dark));
    example->setObjectName(QStringLiteral("quickExample"));
    example->setWordWrap(true);
    column->addWidget(example);
    const QString translation = m_word.exampleTranslation.value_or(QString());
    if (!translation.isEmpty()) {
        // Only the translation is covered here. In "reroror" mode the example and its translation
        // both stay readable, since that mode hides the word in the hero card alone.
        if (m_controller && m_controller->hideMode() == QStringLiteral("chinese")) {
            column->addWidget(makeQuickReviewExampleTranslationToggle(translation));
        } else {
            QLabel *t = wordbookLabel(translation, 14, QFont::Normal, DesignTokens::secondaryText(dark));
            t->setWordWrap(true);
            column->addWidget(t);
        }
    }
    return card;
}

QWidget *QuickReviewWordPage::_communitySection()
{
    auto *box = new QuickReviewRecordingsBox;
    box->setObjectName(QStringLiteral("QuickReviewCommunityPronunciationSection"));
    auto *l = new QVBoxLayout(box);
    // With no margins the layout's minimum height is that of the recordings tab itself, and that
    // is the figure the box compares with 280.
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new WordPronunciationTab(m_word.wordId, m_word.word));
    return box;
}

// Both tables look the word up from its text; the constructor adds them just for words with a
// Cyrillic letter.
QWidget *QuickReviewWordPage::_grammarSection()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("QuickReviewGrammarSection"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(16);
    l->addWidget(new CaseRelationSimpleWidget(m_word.word, m_word.partOfSpeech));
    l->addWidget(new DeclensionWidget(m_word.word));
    return box;
}
