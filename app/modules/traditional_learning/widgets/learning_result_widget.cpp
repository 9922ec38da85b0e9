/*
 * Lays out the answer page from one Params value, which every rebuild reads again and no code here
 * changes. The constructor, a theme change and _chooseLayout all end in _rebuild, which throws the
 * old content away and builds the cards, the sections and the bottom bar anew in one or two
 * columns. _chooseLayout picks the columns from the window's width, then measures the built result
 * and falls back to one column when two do not fit. Shadows and overflowing glows are registered
 * with cast() on the widget that lies beneath, because a child widget cannot paint outside its own
 * rectangle. Taps leave through the callbacks in Params, except lookups, which open the word query
 * sheet directly.
 */
#include "modules/traditional_learning/widgets/learning_result_widget.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "modules/learning_run/learning_word_sections.h"
#include "modules/learning_run/stage_scale_effect.h"
#include "modules/learning_run/traditional_box.h"
#include "modules/learning_run/traditional_learning_palette.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "modules/traditional_learning/widgets/traditional_shadow_host.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/scroll_places.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/word_stress_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace {

// Forwards to vocabularyLabel but takes the weight before the colour, so the last two arguments
// change places when a call moves from one function to the other.
QLabel *resultLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    return vocabularyLabel(text, size, colour, weight);
}

// A plain function, so that its address can serve as the tap handler of both the headword and the
// example sentence: a tap on either ends in the same lookup sheet.
void resultOpenLookup(const QString &word)
{
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word);
}

// The word card: its fill, then the verdict and primary glows (the host beneath paints the
// part of each glow that overflows), then the border; the play button's shadow on top.
class ResultWordCard : public TraditionalShadowHost {
public:
    static constexpr qreal radius = 32;
    ResultWordCard(QColor fill, QColor border, QList<TraditionalGlow> glows)
        : m_fill(fill), m_border(border), m_glows(std::move(glows))
    {
    }
    // resultCastCards hands this same list to the host, so the part of a glow inside the card and
    // the part spilling out of it come from one set of values. Changing one side alone would show
    // a seam at the card's edge.
    const QList<TraditionalGlow> &glows() const { return m_glows; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The inset of 0.75 is half of the 1.5 wide border pen. A stroke is centred on its path,
        // so without the inset its outer half would fall outside the widget and be cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
        painter.fillPath(path, m_fill);
        painter.save();
        // The clip keeps the glows within the rounded corners. It is undone before the border is
        // drawn, because the same path used as a clip would cut away the outer half of the stroke.
        painter.setClipPath(path);
        for (const TraditionalGlow &glow : std::as_const(m_glows))
            glow.paint(painter, QRectF(rect()));
        painter.restore();
        painter.setPen(QPen(m_border, 1.5));
        painter.drawPath(path);
        paintCastings(painter);
    }

private:
    QColor m_fill;
    QColor m_border;
    QList<TraditionalGlow> m_glows;
};

// The bottom bar: rounded top corners, and the shadow of "学习下一个" under its buttons.
class ResultBottomBar : public TraditionalShadowHost {
public:
    static constexpr qreal radius = 32;
    explicit ResultBottomBar(QColor fill) : m_fill(fill) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Rounded on top only: the lower corners run below the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
        painter.fillPath(path, m_fill);
        paintCastings(painter);
    }

private:
    QColor m_fill;
};

// Under the word card: the overflowing glows and the emphasis shadow; under the content card
// the standard one.
void resultCastCards(TraditionalShadowHost *host, QWidget *wordCard, QWidget *contentCard)
{
    // The word card arrives as a plain QWidget, and ResultWordCard declares no Q_OBJECT, so
    // dynamic_cast rather than qobject_cast recovers its glows. A widget of another type gets
    // neither shadow nor glows here. The radius 32 given for the content card has to match the
    // TraditionalBox(32) made in _buildContentCard, or the shadow's corners would not follow the
    // card's.
    const bool dark = DesignTokens::isDark();
    if (auto *card = dynamic_cast<ResultWordCard *>(wordCard))
        host->cast(
            card, ResultWordCard::radius, DesignTokens::getDynamicShadow(dark, BoxShadowType::emphasis), card->glows());
    host->cast(contentCard, 32, DesignTokens::getDynamicShadow(dark, BoxShadowType::standard));
}

// The coloured shadow under the play button and under "学习下一个". It is denser on the dark theme,
// 0.45 against 0.3, and only the blur and the downward offset differ between the two callers.
QList<BoxShadow> resultPrimaryShadow(qreal blur, qreal dy)
{
    return { BoxShadow{
        withOpacity(DesignTokens::primary(), DesignTokens::isDark() ? 0.45 : 0.3), blur, { 0, dy }, 0 } };
}

QScrollArea *resultScroll(QWidget *content)
{
    content->setAttribute(Qt::WA_TranslucentBackground);
    return makeTransparentScrollArea(content);
}

} // namespace

LearningResultWidget::LearningResultWidget(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("LearningResultWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A first guess from the parent's width, or 400 and so one column without a parent. The first
    // resize event decides again from the window's width, which may differ from the parent's.
    m_wide = usesWideLayout(parent ? parent->width() : 400);
    _rebuild();
    // The cards and the bar paint colours laid when they were built, as a change of layout does.
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
    // A text step changes what the columns need: measure again and pick again.
    ThemeWatch::onTextScaleChanged(this, [this] {
        // Both remembered values must go. A kept minimum would judge the new text size by the old
        // measurement, and -1 equals none of the classes 0 to 2, so _chooseLayout cannot return
        // early and has to build again.
        m_wideMinimum = 0;
        m_widthClass = -1;
        _chooseLayout(window() ? window()->width() : width(), width());
    });
}

// Both conditions must hold: the language code "ru" alone is not enough when the word itself fails
// the Cyrillic test.
bool LearningResultWidget::isRerororWord() const
{
    return m_params.language == QStringLiteral("ru") && TraditionalLearningDataService::hasCyrillic(m_params.word);
}

void LearningResultWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _chooseLayout(window() ? window()->width() : event->size().width(), event->size().width());
}

// Works in two passes, since the width two columns need is known only once they are built. The
// first pass trusts the last measurement, or tries two columns when there is none; the second
// measures what was built and corrects it. For example, with a room of 690 and a measured minimum
// of 720 the page drops to one column. At a room of 700 the stored 720 still says no and nothing
// is rebuilt, while at 730 two columns are tried again.
void LearningResultWidget::_chooseLayout(int windowWidth, int ownWidth)
{
    // Class 0 is below 600, class 1 runs from 600 to 1199 and class 2 starts at 1200. Classes 1
    // and 2 both allow two columns and differ in the padding and the maximum width of the frame.
    const int widthClass = windowWidth >= 1200 ? 2 : (usesWideLayout(windowWidth) ? 1 : 0);
    // The scroll bar takes its share of the body.
    const int room = ownWidth - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bool wide = widthClass > 0 && (m_wideMinimum == 0 || m_wideMinimum <= room);
    // Most resize steps end here. Without this test each pixel of a window drag would rebuild
    // every card and section.
    if (widthClass == m_widthClass && wide == m_wide)
        return;
    m_widthClass = widthClass;
    m_wide = wide;
    _rebuild();
    // There is nothing to measure in one column: _rebuild clears m_wideFrame, and only
    // _buildTabletLayout sets it again.
    if (!m_wide || !m_wideFrame)
        return;
    // Kept after a fallback to one column as well, so that later resizes can refuse two columns
    // without building them first.
    m_wideMinimum = m_wideFrame->minimumSizeHint().width();
    if (m_wideMinimum > room) {
        // Two columns would be cut at the window's edge (or scroll sideways): one column.
        m_wide = false;
        _rebuild();
    }
}

void LearningResultWidget::_rebuild()
{
    // The frame belongs to the content about to be deleted, and the phone layout sets no new one,
    // so a pointer left here would dangle.
    m_wideFrame = nullptr;
    // Built again in place, it shows where the learner had scrolled to.
    const QList<int> places = ScrollPlaces::of(m_content);
    // deleteLater frees the old content only once control is back in the event loop, so a rebuild
    // started from one of its own child widgets does not destroy that child in mid-call. Until
    // then the old content still exists, which is why it is taken out of the layout and hidden
    // first.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    auto *content = new TraditionalShadowHost;
    m_content = content;
    auto *v = new QVBoxLayout(m_content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The stretch of 1 gives all spare height to the scrolling part. The bar is added outside the
    // scroll area, so it stays in view however long the sections grow.
    v->addWidget(m_wide ? _buildTabletLayout(m_widthClass == 2) : _buildPhoneLayout(), 1);
    QWidget *bar = _buildBottomButton();
    v->addWidget(bar);
    // The bar casts its shadow upwards, onto the page behind the cards.
    content->cast(bar, ResultBottomBar::radius,
        { BoxShadow{ DesignTokens::getThemeShadowColor(DesignTokens::isDark()), 20, { 0, -4 }, 0 } });
    layout()->addWidget(m_content);
    ScrollPlaces::restore(m_content, places);
}

// Returns the word sections in display order, or an empty list when they are switched off, so the
// callers can loop without a test of their own. The caller has to put each one into a layout,
// which gives it its parent.
QList<QWidget *> LearningResultWidget::_buildSections(int gap)
{
    if (!m_params.withSections)
        return {};
    QList<QWidget *> out = LearningWordSections::build(
        { m_params.word, m_params.language, m_params.partOfSpeech, m_params.wordId, m_params.onPlayAudio, gap })
                               .inOrder();
    // Half the gap goes above and half below each section, 8 and 8 for a gap of 16 or 12 and 12
    // for 24. This comes on top of the 24 of spacing in the layouts that receive them.
    for (QWidget *w : out)
        w->setContentsMargins(0, gap / 2, 0, gap / 2);
    return out;
}

// One column, from top to bottom: the word card, the content card, then the sections. The column
// itself is the shadow host, since it is the widget directly beneath both cards and scrolls along
// with them.
QWidget *LearningResultWidget::_buildPhoneLayout()
{
    auto *column = new TraditionalShadowHost;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(24, 16, 24, 16);
    v->setSpacing(24);
    QWidget *wordCard = _buildWordDetailCard();
    QWidget *contentCard = _buildContentCard();
    v->addWidget(wordCard);
    v->addWidget(contentCard);
    resultCastCards(column, wordCard, contentCard);
    for (QWidget *section : _buildSections(16))
        v->addWidget(section);
    v->addSpacing(48);
    // Takes up the spare height when the content is shorter than the view, so the cards keep their
    // natural height and stay at the top.
    v->addStretch(1);
    return resultScroll(column);
}

// Two columns of equal stretch inside a centred frame of limited width. On a desktop window the
// frame is at most 1000 wide: two paddings of 32 and the gap of 32 leave 904, so 452 for each
// column. On a tablet the 800 less 48 and 32 leave 720, so 360 each.
QWidget *LearningResultWidget::_buildTabletLayout(bool desktop)
{
    auto *outer = new QWidget;
    auto *oh = new QHBoxLayout(outer);
    oh->setContentsMargins(0, 0, 0, 0);
    auto *frame = new TraditionalShadowHost;
    frame->setMaximumWidth(desktop ? 1000 : 800);
    auto *row = new QHBoxLayout(frame);
    const int pad = desktop ? 32 : 24;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(32);
    QWidget *wordCard = _buildWordDetailCard();
    QWidget *contentCard = _buildContentCard();
    resultCastCards(frame, wordCard, contentCard);
    auto *left = new QVBoxLayout;
    left->setSpacing(24);
    left->addWidget(wordCard);
    auto *right = new QVBoxLayout;
    right->setSpacing(24);
    right->addWidget(contentCard);
    const QList<QWidget *> sections = _buildSections(24);
    for (QWidget *section : sections) {
        // The recordings section goes under the word card, the others under the content.
        if (section->objectName() == QStringLiteral("pronunciationSharing")
            || qobject_cast<WordPronunciationTab *>(section))
            left->addWidget(section);
        else
            right->addWidget(section);
    }
    // Each column ends in its own stretch, so the shorter one keeps its cards at the top instead
    // of spreading them to match the taller.
    left->addStretch(1);
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    oh->addStretch(1);
    // With a stretch of 100 against 1 on either side, the frame takes nearly all the width until
    // it reaches its maximum, and what is left over is split evenly. In a body 1400 wide a desktop
    // frame stops at 1000, with about 200 on each side. The alignment is vertical only, so it does
    // not shrink the frame to its size hint.
    oh->addWidget(frame, 100, Qt::AlignTop);
    oh->addStretch(1);
    // The outer widget is remembered rather than the scroll area returned below: a scroll area can
    // be narrower than its content, so its minimum would not tell what the columns need.
    m_wideFrame = outer;
    return resultScroll(outer);
}

// Builds the card from top to bottom: verdict and favourite, word, pronunciation, stress, play
// button. The middle rows depend on the language and on the stored pronunciation, so each adds its
// own spacing along with itself or shares that of its neighbours, the layout's own spacing being
// 0.
QWidget *LearningResultWidget::_buildWordDetailCard()
{
    const bool dark = DesignTokens::isDark();
    const bool ru = m_params.language == QStringLiteral("ru");
    // Chosen once and used for the lower glow, the border, the badge and its icon and text, so
    // that they cannot disagree about the answer.
    const QColor verdict = m_params.isCorrect ? TraditionalPalette::green() : TraditionalPalette::red();
    const QList<TraditionalGlow> glows{
        { QPointF(0.92, 0.06), 150, withOpacity(DesignTokens::primary(), dark ? 0.22 : 0.14) },
        { QPointF(0.08, 0.94), 130, withOpacity(verdict, dark ? 0.2 : 0.12) },
    };
    auto *card = new ResultWordCard(DesignTokens::cardColor(dark), withOpacity(verdict, 0.25), glows);
    card->setObjectName(QStringLiteral("wordCard"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(32, 32, 32, 32);
    v->setSpacing(0);

    auto *top = new QHBoxLayout;
    auto *badge = new TraditionalBox(12);
    badge->setFill(withOpacity(verdict, 0.14));
    auto *bh = new QHBoxLayout(badge);
    bh->setContentsMargins(10, 5, 12, 5);
    bh->setSpacing(4);
    bh->addWidget(new GlyphIcon(m_params.isCorrect ? Icons::check_circle : Icons::cancel, 16, verdict));
    QLabel *verdictText = resultLabel(
        m_params.isCorrect ? QStringLiteral("回答正确") : QStringLiteral("回答错误"), 12, QFont::Bold, verdict);
    verdictText->setObjectName(QStringLiteral("verdict"));
    bh->addWidget(verdictText);
    top->addWidget(badge);
    top->addStretch(1);
    // An empty function and a null result both leave the corner free. The function runs again on
    // every rebuild, and the button it gave before is deleted with the old card, so it must return
    // a new widget each time and not one it keeps.
    if (m_params.favoriteButton)
        if (QWidget *heart = m_params.favoriteButton())
            top->addWidget(heart);
    v->addLayout(top);
    v->addSpacing(32);

    WordTextStyle style;
    style.pixelSize = wordFontSize(m_params.word);
    style.weight = QFont::Black;
    auto *word = new ClickableWord(m_params.word, style, ru, &resultOpenLookup, false);
    word->setObjectName(QStringLiteral("resultWord"));
    v->addWidget(word, 0, Qt::AlignHCenter);
    _scaleInWord(word);
    v->addSpacing(16);
    // A stored pronunciation is shown for any language. Without one, a "ru" word still gets the
    // row, with nullopt and the flag set to true in place of a text, and a word in another
    // language gets no row. An empty string counts as not stored.
    const bool stored = m_params.pronunciation && !m_params.pronunciation->isEmpty();
    if (stored || ru) {
        WordTextStyle mono;
        mono.pixelSize = 15;
        mono.family = QStringLiteral("monospace");
        v->addWidget(new PronunciationDisplayWidget(stored ? m_params.pronunciation : std::nullopt, m_params.word,
                         QStringLiteral("ru"), !stored, mono),
            0, Qt::AlignHCenter);
    }
    if (ru) {
        v->addSpacing(8);
        WordStressWidget::Params stress;
        stress.word = m_params.word;
        stress.fontSize = 16;
        stress.textColor = withOpacity(DesignTokens::primary(), 0.8);
        stress.displayStyle = WordStressDisplayStyle::minimal;
        stress.alignment = Qt::AlignHCenter;
        v->addWidget(new WordStressWidget(stress), 0, Qt::AlignHCenter);
    }
    v->addSpacing(32);
    auto *play = new TraditionalBox(32);
    play->setObjectName(QStringLiteral("playWord"));
    // A side of 64 with a radius of 32 makes a full circle. The cast below repeats the 32, so
    // size, radius and cast have to change together.
    play->setFixedSize(64, 64);
    play->setCursor(Qt::PointingHandCursor);
    play->setFill(DesignTokens::primary(), DesignTokens::secondary());
    auto *ph = new QHBoxLayout(play);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(new GlyphIcon(Icons::volume_up, 30, TraditionalPalette::white()), 0, Qt::AlignCenter);
    play->onTap = m_params.onPlayAudio;
    v->addWidget(play, 0, Qt::AlignHCenter);
    // Registered on the card, which paints it at the end of its own paintEvent and so over its
    // fill and glows, but still beneath the button, a child widget being painted after its parent.
    card->cast(play, 32, resultPrimaryShadow(16, 6));
    return card;
}

// Lets the word grow from 0.8 to 1.0 by driving a graphics effect. The animation is a child of the
// word and both connections have the word as their context, so when a rebuild deletes the card in
// mid-animation, everything set up here goes with it.
void LearningResultWidget::_scaleInWord(QWidget *word)
{
    // Once per result: a later rebuild for another layout shows the word at rest.
    if (std::exchange(m_wordScaled, true))
        return;
    auto *effect = new StageScaleEffect(word);
    effect->set(1, 0.8);
    word->setGraphicsEffect(effect);
    auto *grow = new QVariantAnimation(word);
    grow->setObjectName(QStringLiteral("wordScaleIn"));
    grow->setDuration(wordScaleInMs);
    grow->setStartValue(0.8);
    grow->setEndValue(1.0);
    // This curve overshoots, so the scale passes 1.0 and swings back before it settles. The values
    // handed to the effect are therefore not confined to the range from 0.8 to 1.0.
    grow->setEasingCurve(QEasingCurve::OutElastic);
    connect(
        grow, &QVariantAnimation::valueChanged, word, [effect](const QVariant &v) { effect->set(1, v.toDouble()); });
    QPointer<QWidget> target = word;
    // Clearing the effect also deletes it, as the word owns it. That is in order only at the end:
    // the handler above holds a raw pointer to the effect, and no further value follows once the
    // animation has finished.
    connect(grow, &QVariantAnimation::finished, word, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// The layout has neither margins nor spacing, so the tinted header reaches the card's edges. The
// parts below it bring their own margins, the explanation and the divider by means of a plain
// wrapper widget around them.
QWidget *LearningResultWidget::_buildContentCard()
{
    const bool dark = DesignTokens::isDark();
    auto *card = new TraditionalBox(32);
    card->setObjectName(QStringLiteral("contentCard"));
    card->setFill(DesignTokens::cardColor(dark));
    card->setBorder(withOpacity(DesignTokens::primary(), 0.1), 1);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new TraditionalBox(32);
    header->setFill(withOpacity(DesignTokens::primary(), 0.08), withOpacity(DesignTokens::secondary(), 0.04));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(24, 24, 24, 24);
    hh->setSpacing(16);
    auto *tag = new TraditionalBox(8);
    tag->setFill(DesignTokens::primary());
    auto *th = new QHBoxLayout(tag);
    th->setContentsMargins(8, 4, 8, 4);
    // A missing part of speech shows "释义" instead, so the tag never vanishes from the header. Only
    // an absent value is replaced; an empty string would be shown as it is.
    QLabel *pos = resultLabel(
        m_params.partOfSpeech.value_or(QStringLiteral("释义")), 11, QFont::Black, TraditionalPalette::white());
    pos->setObjectName(QStringLiteral("partOfSpeech"));
    th->addWidget(pos);
    hh->addWidget(tag, 0, Qt::AlignTop);
    QLabel *translation = resultLabel(m_params.translation, 20, QFont::ExtraBold, DesignTokens::mainText(dark));
    translation->setObjectName(QStringLiteral("translation"));
    // A wrapped translation grows downwards. Unwrapped, a long one would raise the minimum width
    // that _chooseLayout measures and push the page into one column.
    translation->setWordWrap(true);
    hh->addWidget(translation, 1);
    v->addWidget(header);

    auto *explanationBox = new TraditionalBox(16);
    explanationBox->setFill(withOpacity(DesignTokens::primary(), 0.05));
    auto *eh = new QVBoxLayout(explanationBox);
    eh->setContentsMargins(16, 12, 16, 12);
    QLabel *explanation = resultLabel(m_params.explanation, 15, QFont::Medium, DesignTokens::mainText(dark));
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    eh->addWidget(explanation);
    auto *explanationWrap = new QWidget;
    auto *ew = new QVBoxLayout(explanationWrap);
    ew->setContentsMargins(20, 16, 20, 20);
    ew->addWidget(explanationBox);
    v->addWidget(explanationWrap);

    // The divider, the sentence, its translation and the read-aloud button stand or fall together
    // with the sentence. A translation without a sentence is not shown. The test asks whether a
    // value is present, not whether it is empty.
    if (m_params.exampleSentence) {
        auto *divider = new TraditionalBox(0);
        divider->setFixedHeight(1);
        divider->setFill(DesignTokens::divider(dark));
        auto *dw = new QWidget;
        auto *dl = new QHBoxLayout(dw);
        dl->setContentsMargins(20, 0, 20, 0);
        dl->addWidget(divider);
        v->addWidget(dw);
        auto *example = new QWidget;
        example->setObjectName(QStringLiteral("exampleBlock"));
        auto *xv = new QVBoxLayout(example);
        xv->setContentsMargins(24, 24, 24, 24);
        xv->setSpacing(0);
        auto *xh = new QHBoxLayout;
        xh->addWidget(new GlyphIcon(Icons::format_quote, 16, withOpacity(DesignTokens::primary(), 0.7)));
        xh->addWidget(
            resultLabel(QStringLiteral("单词例句"), 13, QFont::ExtraBold, withOpacity(DesignTokens::primary(), 0.7)));
        xh->addStretch(1);
        xv->addLayout(xh);
        xv->addSpacing(14);
        WordTextStyle sentence;
        sentence.pixelSize = 17;
        sentence.weight = QFont::Bold;
        xv->addWidget(new ClickableText(
            *m_params.exampleSentence, sentence, m_params.language == QStringLiteral("ru"), &resultOpenLookup));
        if (m_params.exampleTranslation) {
            xv->addSpacing(10);
            QLabel *t = resultLabel(*m_params.exampleTranslation, 15, QFont::Medium, DesignTokens::secondaryText(dark));
            t->setWordWrap(true);
            xv->addWidget(t);
        }
        xv->addSpacing(16);
        auto *read = new TraditionalBox(12);
        read->setObjectName(QStringLiteral("playExample"));
        read->setCursor(Qt::PointingHandCursor);
        read->setFill(withOpacity(DesignTokens::primary(), 0.1));
        auto *rh = new QHBoxLayout(read);
        rh->setContentsMargins(10, 6, 12, 6);
        rh->addWidget(new GlyphIcon(Icons::volume_up, 14, DesignTokens::primary()));
        rh->addWidget(resultLabel(QStringLiteral("朗读例句"), 12, QFont::Bold, DesignTokens::primary()));
        read->onTap = m_params.onPlayExampleAudio;
        xv->addWidget(read, 0, Qt::AlignRight);
        v->addWidget(example);
    }
    return card;
}

// Builds the bar that stays below the scroll area. The two buttons share the width 1 to 2: in a
// bar 412 wide, margins of 40 and a gap of 12 leave 360, so "斩掉它" gets 120 and "学习下一个" gets 240.
QWidget *LearningResultWidget::_buildBottomButton()
{
    const bool dark = DesignTokens::isDark();
    auto *bar = new ResultBottomBar(DesignTokens::cardColor(dark));
    bar->setObjectName(QStringLiteral("resultBottomBar"));
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(20, 16, 20, 12);
    h->setSpacing(12);

    auto *slash = new TraditionalBox(18);
    slash->setObjectName(QStringLiteral("slashButton"));
    slash->setFixedHeight(54);
    slash->setCursor(Qt::PointingHandCursor);
    slash->setFill(TraditionalPalette::warmPaleStart(dark), TraditionalPalette::warmPaleEnd(dark));
    slash->setBorder(withOpacity(TraditionalPalette::slashOrange(dark), 0.3), 1);
    auto *sh = new QHBoxLayout(slash);
    sh->addStretch(1);
    sh->addWidget(new GlyphIcon(Icons::bolt, 18, TraditionalPalette::slashOrange(dark)));
    sh->addWidget(resultLabel(QStringLiteral("斩掉它"), 14, QFont::ExtraBold, TraditionalPalette::slashOrange(dark)));
    sh->addStretch(1);
    slash->onTap = m_params.onSlash;
    h->addWidget(slash, 1);

    auto *next = new TraditionalBox(18);
    next->setObjectName(QStringLiteral("nextButton"));
    next->setFixedHeight(54);
    next->setCursor(Qt::PointingHandCursor);
    next->setFill(DesignTokens::primary(), DesignTokens::secondary());
    auto *nh = new QHBoxLayout(next);
    nh->addStretch(1);
    nh->addWidget(resultLabel(QStringLiteral("学习下一个"), 16, QFont::Black, TraditionalPalette::white()));
    auto *arrow = new TraditionalBox(10);
    arrow->setFixedSize(20, 20);
    arrow->setFill(withOpacity(TraditionalPalette::white(), 0.2));
    auto *ah = new QHBoxLayout(arrow);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->addWidget(new GlyphIcon(Icons::arrow_forward, 14, TraditionalPalette::white()), 0, Qt::AlignCenter);
    nh->addWidget(arrow);
    nh->addStretch(1);
    next->onTap = m_params.onNext;
    h->addWidget(next, 2);
    // The radius repeats the 18 of the button's box. The bar paints this shadow itself, after its
    // fill, since the button has no room around it to do so.
    bar->cast(next, 18, resultPrimaryShadow(14, 5));
    return bar;
}
