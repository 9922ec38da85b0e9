/*
 * Builds both faces of a FlashcardWidget from its m_config, as trees of child widgets that can be
 * tapped, played and scrolled. The helpers in the unnamed namespace supply the labels, framed
 * blocks and play buttons. Word cards and sentence cards take different branches through the same
 * two methods, and the back also orders its blocks by the card's height. Play buttons call the
 * config's callbacks and fall back to _playAudio where none is set. The front leaves its progress
 * label in a member, while the back stores nothing in the widget.
 */
#include "modules/flashcard_learning/widgets/flashcard_widget.h"

// The two faces of a card as live views: the word on the front, its details on the back.

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "global/user_manager.h"
#include "modules/favorites/widgets/favorite_word_button.h"
#include "modules/flashcard_learning/widgets/flashcard_palette.h"
#include "modules/learning_run/learning_word_sections.h"
#include "utils/sp_service.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/handwriting/handwriting_display_widget.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/outside_text.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/word_stress_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The height from which the back has room for the title, the part of speech and the translation
// above its fold.
constexpr qreal roomyBackHeight = 520;

// Takes the weight before the colour, as FlashcardUi::label does, and swaps them into the order
// vocabularyLabel expects.
QLabel *flashcardLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    return vocabularyLabel(text, size, colour, weight);
}

// A free function, so its address can serve as the lookup callback of the clickable texts on both
// faces. It captures nothing and so depends on no widget's lifetime.
void flashcardOpenLookup(const QString &word)
{
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word);
}

// The setting is stored per user, with the user id in front of the key: id "u1" reads
// "u1flashcardFrontShowChinese". Without an SpService in the container the answer is false, and
// the front shows the word. It is read while the front is built, so a changed setting needs a new
// front.
bool flashcardShowChinese()
{
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    return prefs
        && prefs->getBool(UserManager::instance().getUserid() + QStringLiteral("flashcardFrontShowChinese"), false);
}

// A framed block of the back: full width, padded 16, radius 12.
class FlashcardDetailFrame : public QWidget {
public:
    // Adding the content to the layout makes the frame its parent and owner.
    explicit FlashcardDetailFrame(QWidget *content)
    {
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(16, 16, 16, 16);
        v->addWidget(content);
    }

protected:
    // Looks its colours up on each paint, so the frame follows a theme change at the next repaint
    // without being rebuilt.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
        p.setBrush(FlashcardPalette::cardBase(dark));
        // The half-pixel inset puts the middle of the 1-wide pen on pixel centres; on the bare
        // rect, half of the line would fall outside the widget and be cut.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The stretch pushes the optional trailing widget to the right end, and the row becomes its owner.
QWidget *flashcardHeader(IconName icon, const QString &title, QWidget *trailing = nullptr)
{
    const bool dark = DesignTokens::isDark();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary()));
    h->addWidget(flashcardLabel(title, 14, QFont::Bold, DesignTokens::mainText(dark)));
    h->addStretch(1);
    if (trailing)
        h->addWidget(trailing);
    return row;
}

QLabel *flashcardBody(const QString &text, qreal size, int maxLines, const QColor &colour)
{
    QLabel *label = flashcardLabel(text, size, QFont::Normal, colour);
    label->setWordWrap(true);
    // Caps the height at maxLines lines of 1.5 times the font's spacing: a spacing of 20 and 10
    // lines give 300. This is a limit in pixels, not an elision, so text beyond it is cut without
    // an ellipsis. It is worked out once, from the font set at this point.
    label->setMaximumHeight(int(label->fontMetrics().lineSpacing() * 1.5 * maxLines));
    return label;
}

// A gap of the front that gives way on a short card, so the play button under the text stays on
// the card instead of being cut by its edge.
void flashcardGap(QBoxLayout *layout, int gap)
{
    // Preferred lets the layout shrink the gap below its size hint; addSpacing would make a Fixed
    // item that keeps its full height.
    layout->addSpacerItem(new QSpacerItem(0, gap, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

AudioPlayButton *flashcardPlayButton(qreal size, std::function<void()> action)
{
    AudioPlayButton::Params params;
    params.size = size;
    params.gradientColors = { DesignTokens::primary(), DesignTokens::secondary() };
    // The button wants a coroutine, so the plain action is wrapped in one that ends in a single
    // run. Nothing is awaited, so the captured action is not needed after a suspension; a co_await
    // added here would make the lambda's lifetime matter.
    params.onTap = [action]() -> QCoro::Task<> {
        if (action)
            action();
        co_return;
    };
    return new AudioPlayButton(params);
}

/// Once the back is laid out, scrolls it just enough to show `target` whole: on a short card a
/// long sentence would otherwise leave the translation, what a turn is for, below the fold.
class KeepInView : public QObject {
public:
    // The scroll area is the parent and deletes this object, so the caller need not keep the
    // pointer. Two widgets are watched because either can change the view: the viewport when the
    // card gets its size, the target when content above it changes height or its own text wraps
    // anew.
    KeepInView(QScrollArea *scroll, QWidget *target) : QObject(scroll), m_scroll(scroll), m_target(target)
    {
        scroll->viewport()->installEventFilter(this);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A zero height means that layout has not reached the widget yet, and scrolling then would
        // aim at a position that does not hold. Later resizes and moves run this again, so they
        // can override where the reader has scrolled to.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_scroll && m_target
            && m_scroll->viewport()->height() > 0 && m_target->height() > 0) {
            // Scrolls by no more than is needed, leaving 16 above or below the target and nothing
            // at the sides.
            m_scroll->ensureWidgetVisible(m_target, 0, 16);
        }
        // The event is passed on, never consumed, so the watched widgets still handle their own
        // resize and move.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_target;
};

} // namespace

// Places the progress chip at the top and centres the rest between two equal stretches. With the
// Chinese setting on, a translation box stands in for the word, its handwriting, pronunciation and
// stress; the play button stays in either case and still speaks the original text. The face is
// returned without a parent.
QWidget *FlashcardWidget::_buildFrontSide()
{
    const bool dark = DesignTokens::isDark();
    const FlashcardData &card = m_config.flashcard;
    const bool sentence = m_config.isSentenceMode;
    const QString text = frontText(card, sentence);
    auto *face = new QWidget;
    face->setObjectName(QStringLiteral("flashcardFront"));
    face->setAttribute(Qt::WA_TranslucentBackground);
    auto *v = new QVBoxLayout(face);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(0);
    auto *top = new QHBoxLayout;
    QLabel *progress = flashcardLabel(card.progressLabel, 12, QFont::DemiBold, DesignTokens::primary());
    progress->setObjectName(QStringLiteral("flashcardProgressLabel"));
    progress->setContentsMargins(10, 4, 10, 4);
    progress->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                .arg(withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    // Points into the front built last; building another front redirects it.
    m_progressLabel = progress;
    top->addWidget(progress);
    top->addStretch(1);
    v->addLayout(top);
    v->addStretch(1);
    if (flashcardShowChinese()) {
        const QString translation = frontTranslation(card, sentence);
        // A card without a translation shows the original text, so the box is never blank for want
        // of one.
        QLabel *box = flashcardLabel(translation.isEmpty() ? text : translation, sentence ? 20 : 26, QFont::DemiBold,
            DesignTokens::mainText(dark));
        box->setObjectName(QStringLiteral("flashcardFrontTranslation"));
        box->setAlignment(Qt::AlignCenter);
        box->setWordWrap(true);
        box->setContentsMargins(20, 16, 20, 16);
        box->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;")
                               .arg(withOpacity(DesignTokens::primary(), 0.08).name(QColor::HexArgb)));
        v->addWidget(box);
    } else {
        if (sentence) {
            WordTextStyle style;
            style.pixelSize = 20;
            style.weight = QFont::Medium;
            auto *t = new ClickableText(text, style, true, &flashcardOpenLookup, Qt::AlignCenter);
            // The word branch below uses the same object name, so a lookup by name works without
            // knowing the mode.
            t->setObjectName(QStringLiteral("flashcardFrontText"));
            t->setWordWrap(true);
            v->addWidget(t);
        } else {
            WordTextStyle style;
            style.pixelSize = 32;
            style.weight = QFont::Black;
            auto *w = new ClickableWord(text, style, true, &flashcardOpenLookup, true);
            w->setObjectName(QStringLiteral("flashcardFrontText"));
            w->setAlignment(Qt::AlignCenter);
            v->addWidget(w, 0, Qt::AlignHCenter);
        }
        // The gap is added together with the handwriting, so a text that fails the test leaves no
        // doubled space.
        if (SimpleHandwritingWidget::_isRerororText(text)) {
            flashcardGap(v, 16);
            auto *hand = new SimpleHandwritingWidget(
                text, sentence ? 18 : 22, FlashcardPalette::handwritingGrey(dark), Qt::AlignCenter);
            hand->setObjectName(QStringLiteral("flashcardHandwriting"));
            hand->setWordWrap(true);
            v->addWidget(hand);
        }
        if (!sentence) {
            flashcardGap(v, 20);
            // An empty pronunciation is passed as no value, so the widget gets one form of "none"
            // instead of two. The back does the same.
            auto *pron = new PronunciationDisplayWidget(
                card.pronunciation && !card.pronunciation->isEmpty() ? card.pronunciation : std::nullopt, card.word,
                QStringLiteral("ru"), true);
            pron->setObjectName(QStringLiteral("flashcardPronunciation"));
            v->addWidget(pron, 0, Qt::AlignHCenter);
            flashcardGap(v, 12);
            WordStressWidget::Params stress;
            stress.word = card.word;
            stress.fontSize = 14;
            stress.displayStyle = WordStressDisplayStyle::minimal;
            stress.alignment = Qt::AlignCenter;
            v->addWidget(new WordStressWidget(stress), 0, Qt::AlignHCenter);
        }
    }
    flashcardGap(v, 32);
    // The lambda is stored in the play button, and this guard turns null when the card widget is
    // destroyed, where a captured raw pointer would dangle.
    QPointer<FlashcardWidget> self(this);
    const QString spoken = text;
    v->addWidget(flashcardPlayButton(56,
                     [self, spoken] {
                         if (!self)
                             return;
                         // The callback is read from m_config at the tap, so one replaced after
                         // the build is honoured; the fallback text is the copy taken at the
                         // build.
                         if (self->m_config.onPlayWordAudio)
                             self->m_config.onPlayWordAudio();
                         else
                             self->_playAudio(spoken);
                     }),
        0, Qt::AlignHCenter);
    v->addStretch(1);
    return face;
}

// Stacks framed blocks in one scrolling column. A word card can have them all; a sentence card
// gets the title, the translation and, if there is one, the explanation. The card's height is read
// while building, so a card that crosses the roomyBackHeight limit needs its back built again to
// change its order.
QWidget *FlashcardWidget::_buildBackSide()
{
    const bool dark = DesignTokens::isDark();
    const FlashcardData &card = m_config.flashcard;
    const bool sentence = m_config.isSentenceMode;
    const QString title = frontText(card, sentence);
    const bool ru = SimpleHandwritingWidget::_isRerororText(card.word);
    QPointer<FlashcardWidget> self(this);
    // Makes the tap action for the back's play buttons. The pointer to member names which Config
    // callback to use: speak(&Config::onPlayExampleAudio, text) calls that one if it is set at the
    // tap, and otherwise plays the text copied here. A tap after the widget is gone does nothing.
    const auto speak = [self](std::function<void()> FlashcardWidget::Config::*callback, QString text) {
        return [self, callback, text] {
            if (!self)
                return;
            if (self->m_config.*callback)
                (self->m_config.*callback)();
            else
                self->_playAudio(text);
        };
    };

    auto *column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(0);

    // Title card.
    auto *titleBox = new QWidget;
    auto *tv = new QVBoxLayout(titleBox);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    // The comparison is strict: 519 is short, 520 is not. The result decides three things below:
    // the size of a sentence title, the order of the blocks, and whether KeepInView is installed.
    const bool shortCard = _cardRect().height() < roomyBackHeight;
    if (sentence) {
        WordTextStyle style;
        // A short card keeps room under a long sentence for its translation.
        style.pixelSize = shortCard ? 18 : 22;
        style.weight = QFont::Bold;
        auto *t = new ClickableText(title, style, true, &flashcardOpenLookup, Qt::AlignCenter);
        t->setWordWrap(true);
        tv->addWidget(t);
    } else {
        WordTextStyle style;
        style.pixelSize = 28;
        style.weight = QFont::Bold;
        tv->addWidget(new ClickableWord(card.word, style, true, &flashcardOpenLookup, true), 0, Qt::AlignHCenter);
    }
    tv->addSpacing(12);
    if (!sentence) {
        tv->addWidget(new PronunciationDisplayWidget(
                          card.pronunciation && !card.pronunciation->isEmpty() ? card.pronunciation : std::nullopt,
                          card.word, QStringLiteral("ru"), true),
            0, Qt::AlignHCenter);
        tv->addSpacing(8);
        WordStressWidget::Params stress;
        stress.word = card.word;
        stress.fontSize = 18;
        stress.showLoading = true;
        stress.alignment = Qt::AlignCenter;
        stress.textColor = dark ? FlashcardPalette::handwritingGrey(true) : DesignTokens::primary();
        tv->addWidget(new WordStressWidget(stress), 0, Qt::AlignHCenter);
        tv->addSpacing(12);
    }
    // A sentence card goes through onPlayWordAudio too. The callback takes no argument, so its
    // owner has to know which text is meant.
    tv->addWidget(
        flashcardPlayButton(40, speak(&Config::onPlayWordAudio, sentence ? title : card.word)), 0, Qt::AlignHCenter);
    auto *titleFrame = new FlashcardDetailFrame(titleBox);
    titleFrame->setObjectName(QStringLiteral("flashcardBackTitle"));
    v->addWidget(titleFrame);

    // Part of speech.
    QWidget *partOfSpeech = nullptr;
    // Built before its place is known; both branches below add it to the column, which then owns
    // it. It stays null for a sentence or a card without a part of speech, and its gap is then
    // left out as well.
    if (!sentence && card.partOfSpeech) {
        // The span and bold tags make this rich text, so the card's own string is escaped; a "<"
        // or "&" in it would otherwise be read as markup.
        auto *chip = new QLabel(QStringLiteral("<span style='font-weight:600'>词性: </span><b>%1</b>")
                                    .arg(card.partOfSpeech->toHtmlEscaped()));
        chip->setObjectName(QStringLiteral("flashcardPartOfSpeech"));
        OutsideText::useAppMarkup(chip);
        AppFont::setScaledFont(chip, 12);
        chip->setContentsMargins(10, 4, 10, 4);
        chip->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px;")
                .arg(DesignTokens::primary().name(), withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb),
                    withOpacity(DesignTokens::primary(), 0.2).name(QColor::HexArgb)));
        auto *wrap = new QWidget;
        auto *wh = new QHBoxLayout(wrap);
        wh->setContentsMargins(0, 0, 0, 0);
        wh->addWidget(chip);
        // Keeps the chip as wide as its text; without the stretch the layout would pull it across
        // the whole frame.
        wh->addStretch(1);
        partOfSpeech = new FlashcardDetailFrame(wrap);
    }

    // Translation.
    auto *tr = new QWidget;
    auto *trv = new QVBoxLayout(tr);
    trv->setContentsMargins(0, 0, 0, 0);
    trv->setSpacing(8);
    trv->addWidget(flashcardHeader(Icons::translate, QStringLiteral("翻译")));
    QLabel *translation = flashcardBody(card.translation, 16, 10, DesignTokens::mainText(dark));
    translation->setObjectName(QStringLiteral("flashcardBackTranslation"));
    trv->addWidget(translation);
    // Held in a variable because the two orders below and KeepInView all need the frame, not just
    // the label in it.
    auto *translationFrame = new FlashcardDetailFrame(tr);
    translationFrame->setObjectName(QStringLiteral("flashcardBackTranslationCard"));

    // A short card (the wide layout's, a small window's) shows the translation, what a turn is for,
    // right under the title; the part of speech follows it instead of pushing it below the fold.
    if (shortCard) {
        v->addSpacing(16);
        v->addWidget(translationFrame);
        if (partOfSpeech) {
            v->addSpacing(16);
            v->addWidget(partOfSpeech);
        }
    } else {
        if (partOfSpeech) {
            v->addSpacing(20);
            v->addWidget(partOfSpeech);
        }
        v->addSpacing(16);
        v->addWidget(translationFrame);
    }
    // Closes the translation and part of speech pair in either order. Follow reading, recordings
    // and the example each bring their own 16 below them, so an absent one leaves no hole.
    v->addSpacing(16);

    LearningWordSections sections;
    // Built for word cards alone, and only if the config asks for them. Each section can be null,
    // so each is tested before it is added.
    if (!sentence && m_config.withSections)
        sections = LearningWordSections::build({ card.word, QStringLiteral("ru"), card.partOfSpeech, card.id,
            speak(&Config::onPlayWordAudio, card.word), 16 });
    if (sections.followReading && ru) {
        v->addWidget(sections.followReading);
        v->addSpacing(16);
    }
    if (sections.recordings) {
        // The gap goes with the section, which hides while sharing is off.
        sections.recordings->setContentsMargins(0, 0, 0, 16);
        v->addWidget(sections.recordings);
    }
    if (sections.caseRelation) {
        v->addSpacing(16);
        v->addWidget(sections.caseRelation);
    }

    // Example.
    if (!sentence && card.exampleSentence) {
        // The example has its own callback, onPlayExampleAudio, and falls back to speaking the
        // example sentence instead of the word. Its translation is optional by itself, so the
        // frame may hold the sentence alone.
        auto *ex = new QWidget;
        auto *exv = new QVBoxLayout(ex);
        exv->setContentsMargins(0, 0, 0, 0);
        exv->setSpacing(8);
        exv->addWidget(flashcardHeader(Icons::format_quote, QStringLiteral("例句"),
            flashcardPlayButton(32, speak(&Config::onPlayExampleAudio, *card.exampleSentence))));
        WordTextStyle style;
        style.pixelSize = 15;
        auto *sentenceText = new ClickableText(*card.exampleSentence, style, true, &flashcardOpenLookup);
        sentenceText->setWordWrap(true);
        exv->addWidget(sentenceText);
        if (card.exampleTranslation)
            exv->addWidget(flashcardBody(*card.exampleTranslation, 13, 5, DesignTokens::secondaryText(dark)));
        auto *frame = new FlashcardDetailFrame(ex);
        frame->setObjectName(QStringLiteral("flashcardExample"));
        v->addWidget(frame);
        v->addSpacing(16);
    }

    // Explanation.
    const std::optional<QString> explanation = card.description ? card.description : card.note;
    // The description wins over the note, which is used only when the description has no value. A
    // description that is set but empty still counts as a value, so the note stays hidden then.
    // There is no test for the mode, so sentence cards show this block too.
    if (explanation) {
        auto *d = new QWidget;
        auto *dv = new QVBoxLayout(d);
        dv->setContentsMargins(0, 0, 0, 0);
        dv->setSpacing(8);
        dv->addWidget(flashcardHeader(Icons::info, QStringLiteral("详细解释")));
        dv->addWidget(flashcardBody(*explanation, 15, 20, DesignTokens::mainText(dark)));
        auto *frame = new FlashcardDetailFrame(d);
        frame->setObjectName(QStringLiteral("flashcardExplanation"));
        v->addWidget(frame);
    }
    if (sections.notes)
        v->addWidget(sections.notes);
    if (sections.morphology) {
        v->addSpacing(16);
        v->addWidget(sections.morphology);
    }
    // Takes up the height left over when the blocks are shorter than the view, so they stay packed
    // at the top instead of being spread out.
    v->addStretch(1);

    auto *face = new QWidget;
    face->setObjectName(QStringLiteral("flashcardBack"));
    face->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(face);
    // No margins here, so the scroll area reaches the edges of the face; the padding of 16 belongs
    // to the column and scrolls with it.
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = makeTransparentScrollArea(column);
    outer->addWidget(scroll);
    if (shortCard)
        new KeepInView(scroll, translationFrame);
    if (!sentence) {
        // A child of the face and not of the column, so it stays put while the details scroll
        // beneath it. It is in no layout, so the outer layout neither moves nor resizes it.
        auto *favorite = new FavoriteWordButton(card.id, card.translation, QStringLiteral("闪卡学习"), 36, face);
        favorite->setObjectName(QStringLiteral("flashcardFavorite"));
        // Keeps the button above its sibling, the scroll area, which fills the face and would
        // otherwise cover it and take its taps.
        favorite->raise();
    }
    return face;
}
